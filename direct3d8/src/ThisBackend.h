// This back-end's names for the code the Direct3D back-ends share
// (direct3d_common/*.inc): its classes, record types, titles and Cg layer.
#pragma once
#include <Vorn/Direct3D8/Renderer.h>

#include <Cg/cgD3D8.h>

#define VORN_D3D_VERSION 8
#include "ThisNames.h"

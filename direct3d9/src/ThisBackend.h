// This back-end's names for the code the Direct3D back-ends share
// (direct3d_common/*.inc): its classes, record types, titles and Cg layer.
#pragma once
#include <Vorn/Direct3D9/Renderer.h>

#include <Cg/cgD3D9.h>

#define VORN_D3D_VERSION 9
#include "ThisNames.h"

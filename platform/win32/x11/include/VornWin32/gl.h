// GL with every entry point the driver offers, called by its usual name.
// (On Windows, where opengl32 exports only 1.1, the same header fetches the
// later ones.)
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

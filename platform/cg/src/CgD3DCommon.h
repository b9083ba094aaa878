// What the Direct3D layers (cgD3D9, and cgD3D8 beside it) share: the program's
// GLSL made to the device's conventions, sampler stages, and the uniform values
// a shader object is sent. Nothing here touches a device.
#ifndef VORN_CG_D3D_COMMON_H
#define VORN_CG_D3D_COMMON_H

#include "CgRuntime.h"

#include <map>
#include <string>
#include <vector>

namespace vorn { namespace cg { namespace d3d {

// The compiler writes Direct3D profiles for GL's clip depth; the devices clip
// 0..w themselves and want Direct3D's pixel centres, which their own vertex
// stage gets from the uniform vd_PixelOffset.
std::string deviceGlsl(const std::string& glsl, bool vertex);

// The uniform leaves under p, in order.
void uniformLeaves(CgParameterRec* p, std::vector<CgParameterRec*>& out);
// Floats the parameter holds (all its leaves).
size_t valueCount(CgParameterRec* p);

// TEXUNITn (or register(sn)) picks a sampler's stage; the others take free
// stages from 0, up to 16.
std::map<const CgParameterRec*, int> samplerStages(CgProgramRec* program);

// What a shader object is sent for one leaf: a sampler its stage, a numeric
// array element its whole array (the devices know arrays by name, as GL lists
// them). Empty when there is nothing to send.
struct Uniform {
    std::string name;
    std::vector<float> floats;
    std::vector<int> ints;
};
Uniform uniformOf(const CgParameterRec* p, const std::map<const CgParameterRec*, int>& stages);

// Row i of the matrix is row i of the parameter's matrix (its top-left part);
// false when the parameter is not a matrix.
bool setMatrixRows(CgParameterRec* p, const float (&rows)[4][4]);

// The Direct3D 8 layer runs the Direct3D 9 one on state of its own: 1 makes
// the calls that follow act on that state, 0 on the Direct3D 9 layer's.
// Returns the face selected before.
int selectLayer(int face);

}}}  // namespace vorn::cg::d3d

#endif

// What the Direct3D layers (cgD3D9, and cgD3D8 beside it) share: sampler
// stages and the constant registers a uniform fills. Nothing here touches a
// device.
#ifndef VORN_CG_D3D_COMMON_H
#define VORN_CG_D3D_COMMON_H

#include "CgRuntime.h"

#include <map>
#include <string>
#include <vector>

namespace vorn { namespace cg { namespace d3d {

// The uniform leaves under p, in order.
void uniformLeaves(CgParameterRec* p, std::vector<CgParameterRec*>& out);
// Floats the parameter holds (all its leaves).
size_t valueCount(CgParameterRec* p);

// The texture stage the compiler gave each sampler (TEXUNITn or register(sn),
// the others free stages from 0).
std::map<const CgParameterRec*, int> samplerStages(CgProgramRec* program);

// The constant registers a uniform leaf takes, four floats each: a matrix one
// register a row, a vector or scalar one register. Returns how many (at most
// 4), 0 when the program gave it none (unreferenced, or a sampler). No
// allocation: it runs for every parameter set while its program is bound.
int constantRows(const CgParameterRec* p, int& first, float (&rows)[16]);

// Row i of the matrix is row i of the parameter's matrix (its top-left part);
// false when the parameter is not a matrix.
bool setMatrixRows(CgParameterRec* p, const float (&rows)[4][4]);

}}}  // namespace vorn::cg::d3d

#endif

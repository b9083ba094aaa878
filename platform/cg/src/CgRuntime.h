// What the runtime keeps behind the opaque handles, shared by the core API and the
// API layers.
#ifndef VORN_CG_RUNTIME_H
#define VORN_CG_RUNTIME_H

#include "CgCompiler.h"

#include <Cg/cg.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CgParameterRec {
    CgProgramRec* program = nullptr;
    CgParameterRec* parent = nullptr;
    CgParameterRec* next = nullptr;  // next sibling
    std::vector<CgParameterRec*> children;
    const vorn::cg::ParamInfo* info = nullptr;
    std::vector<float> values;  // leaves: the shadowed value, row-major
    unsigned int texture = 0;   // samplers: the GL texture name
    bool textureEnabled = false;
    unsigned int version = 0;   // bumped on every change, for the layers
};

struct CgProgramRec {
    CgContextRec* context = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    std::string source;
    std::string entry;
    std::string fileName;  // as given to cgCreateProgramFromFile, "(source)" otherwise
    vorn::cg::CompileResult result;
    std::vector<std::unique_ptr<CgParameterRec>> nodes;  // every parameter node
    std::vector<CgParameterRec*> top;                   // entry parameters then globals
    // API layers hang their state here and free it when the program goes.
    std::shared_ptr<void> layerState;
    std::function<void(CgProgramRec*)> onDestroy;
};

struct CgContextRec {
    std::vector<CgProgramRec*> programs;
    std::string listing;
};

namespace vorn { namespace cg {

// Handle checks: true only for live objects made by this runtime.
bool liveContext(CGcontext c);
bool liveProgram(CGprogram p);
bool liveParameter(CGparameter p);

// Called after a parameter's shadowed value changed, so a layer can send it on.
extern void (*parameterChanged)(CgParameterRec* param);

// Records an error for cgGetError and calls the error callback.
void raiseError(CGerror error);

// Profile helpers.
bool isVertexProfile(CGprofile p);
bool isKnownProfile(CGprofile p);

// CGtype of a compiler type.
CGtype cgTypeOf(const Type& t);

}}  // namespace vorn::cg

#endif

// What the runtime keeps behind the opaque handles, shared by the core API and the
// API layers.
#ifndef VORN_CG_RUNTIME_H
#define VORN_CG_RUNTIME_H

#include "CgCompiler.h"

#include <Cg/cg.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CgParameterRec {
    CgProgramRec* program = nullptr;  // null for a parameter made with cgCreateParameter
    CgContextRec* context = nullptr;
    CgParameterRec* parent = nullptr;
    CgParameterRec* next = nullptr;  // next sibling
    std::vector<CgParameterRec*> children;
    const vorn::cg::ParamInfo* info = nullptr;
    std::vector<float> values;  // leaves: the shadowed value, row-major
    unsigned int texture = 0;   // samplers: the GL texture name
    bool textureEnabled = false;
    unsigned int version = 0;   // bumped on every change, for the layers
    CgParameterRec* source = nullptr;     // connected from
    std::vector<CgParameterRec*> sinks;  // connected to
    std::unique_ptr<vorn::cg::ParamInfo> ownInfo;  // roots of created parameters
};

struct CgBufferRec {
    CgContextRec* context = nullptr;
    std::vector<unsigned char> data;
    CGbufferusage usage = CG_BUFFER_USAGE_STATIC_DRAW;
    bool mapped = false;
    unsigned int version = 0;  // bumped on every change, for the layers
    std::shared_ptr<void> layerState;
    std::function<void(CgBufferRec*)> onDestroy;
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
    // A combined program owns one program per domain; those point back at it.
    std::vector<CgProgramRec*> domains;
    CgProgramRec* combinedIn = nullptr;
    std::map<int, CgBufferRec*> buffers;  // by BUFFER index
    std::vector<std::string> options;     // compiler arguments as given
    std::vector<const char*> optionList;  // the same, NULL-terminated, for cgGetProgramOptions
    // API layers hang their state here and free it when the program goes.
    std::shared_ptr<void> layerState;
    std::function<void(CgProgramRec*)> onDestroy;
};

struct CgContextRec {
    std::vector<CgProgramRec*> programs;
    std::string listing;
    CGenum settingMode = CG_IMMEDIATE_PARAMETER_SETTING;
    CGenum autoCompile = CG_COMPILE_IMMEDIATE;
    bool manageTextures = false;  // layers bind a program's textures with it
    std::vector<CgParameterRec*> created;  // roots made with cgCreateParameter*
    std::vector<std::unique_ptr<CgParameterRec>> createdNodes;
    std::vector<CgBufferRec*> buffers;
};

// What libVorn_Cg.so exports to the Direct3D layers' libraries (the GL layer lives
// inside it and needs no export).
#if defined(_WIN32)
#define VORN_CG_INTERNAL
#else
#define VORN_CG_INTERNAL __attribute__((visibility("default")))
#endif

namespace vorn { namespace cg {

// Handle checks: true only for live objects made by this runtime.
VORN_CG_INTERNAL bool liveContext(CGcontext c);
VORN_CG_INTERNAL bool liveProgram(CGprogram p);
VORN_CG_INTERNAL bool liveParameter(CGparameter p);
bool liveBuffer(CGbuffer b);

// Called after a parameter's shadowed value changed, so a layer can send it on
// (not in deferred setting mode).
extern void (*parameterChanged)(CgParameterRec* param);
// cgUpdateProgramParameters: the layer sends what changed if the program is in use.
extern void (*programUpdate)(CgProgramRec* program);
// The texture unit a layer gave a sampler, -1 when none.
extern int (*samplerUnit)(const CgParameterRec* param);
// A buffer's bytes changed.
extern void (*bufferChanged)(CgBufferRec* buffer);

// A layer in another library: its hooks run after the GL layer's, each for the
// programs it loaded (the GL layer's hooks leave other profiles alone). Layers
// outside this library register once and are never removed.
struct LayerHooks {
    void (*parameterChanged)(CgParameterRec* param) = nullptr;
    void (*programUpdate)(CgProgramRec* program) = nullptr;
    int (*samplerUnit)(const CgParameterRec* param) = nullptr;  // -1 when not its sampler
};
VORN_CG_INTERNAL void addLayer(const LayerHooks* hooks);

// The program compiled again for its Direct3D profile without the dcl
// instructions that declare its inputs: Direct3D 8 takes those apart.
VORN_CG_INTERNAL CompileResult compileWithoutDeclarations(const CgProgramRec& program);

// Records an error for cgGetError and calls the error callback and handler.
VORN_CG_INTERNAL void raiseError(CGerror error, CGcontext context = nullptr);

// Sets a texture on a sampler and the samplers connected to it; `apply` runs for each.
void setTextureConnected(CgParameterRec* p, unsigned int texture, const std::function<void(CgParameterRec*)>& apply);

// Profile helpers.
VORN_CG_INTERNAL bool isVertexProfile(CGprofile p);
bool isKnownProfile(CGprofile p);

// CGtype of a compiler type.
CGtype cgTypeOf(const Type& t);

}}  // namespace vorn::cg

#endif

// A uniform parameter's tree (array elements and struct members with their Cg names
// and paths), laid out the same way by the GLSL and the shader-model writers.
#ifndef VORN_CG_UNIFORM_TREE_H
#define VORN_CG_UNIFORM_TREE_H

#include "CgCompiler.h"

#include <functional>
#include <optional>
#include <string>

namespace vorn { namespace cg {

// A writer's bound on parameter nodes: past kMaxParameterNodes the compile fails,
// with one error of the writer's own code, rather than build them all.
class ParameterBound {
public:
    ParameterBound(Diagnostics& diag, int code) : diag_(diag), code_(code) {}
    // Counts n more nodes; false once the program is past the bound.
    bool take(long long n);

private:
    Diagnostics& diag_;
    int code_;
    long long nodes_ = 0;
    bool passed_ = false;
};

// Asked before each node is made, with the node's name, path and type; a node it
// refuses comes back empty (not even marked uniform). The writers count their
// nodes through it.
using AdmitNode = std::function<bool(const std::string& name, const std::string& path, const Type& t)>;

// glsl: the uniform's GLSL name, followed down to the elements and members; none
// for a target without GLSL names.
ParamInfo uniformTree(const std::string& name, const std::string& path, const std::optional<std::string>& glsl,
                      const Type& t, const std::string& semantic, bool global, bool referenced, const AdmitNode& admit);

}}  // namespace vorn::cg

#endif

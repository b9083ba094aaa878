// The Cg standard library as the checker and the GLSL writer see it.
#ifndef VORN_CG_BUILTINS_H
#define VORN_CG_BUILTINS_H

#include <string>

namespace vorn { namespace cg {

enum class BuiltinKind {
    Componentwise,   // genType f(genType...), all arguments promoted to one type
    Geometric,       // length, dot, normalize, ... on vectors
    Reduce,          // all, any
    Mul, Transpose, Determinant, Lit, Modf, Sincos, Clip, IsTest, Texture, Derivative
};

struct BuiltinInfo {
    const char* name;
    BuiltinKind kind;
    int minArgs, maxArgs;
    const char* glsl;  // GLSL function it becomes; "" when a helper or an expression is written
};

// Index into the table, or -1.
int findBuiltin(const std::string& name);
const BuiltinInfo& builtinInfo(int id);
int builtinCount();

}}  // namespace vorn::cg

#endif

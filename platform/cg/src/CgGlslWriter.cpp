/*
 * Translates one checked Cg translation unit into the text of a GLSL vertex or fragment program,
 * and fills a CompileResult with the parameter tree, the generic attributes and the program text.
 * write drives the run. assignNames fixes every GLSL name, struct and global declarations are
 * gathered, and reachable functions are written as prototypes and then bodies through stmt and
 * expr. writeMain then builds main, which copies built-in inputs into locals, calls the renamed
 * entry function and copies its results out to built-in outputs. Expression writing records
 * referenced globals, requested helpers, extension needs and fragment-colour use in member state,
 * so function bodies must be written before the global uniforms' parameter entries, the version
 * line, the extensions and the colour placeholders are settled. Uniforms tagged BUFFERn are laid
 * out by std140 rules into per-stage blocks, and their offsets are reported on every node under
 * them.
 */
#include "CgGlslWriter.h"

#include "CgBuiltins.h"
#include "CgChecker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vorn { namespace cg {

namespace {

// Error code attached to every diagnostic this writer emits; parameterBound_ is given it as well.
const int kWriterError = 1040;

// Keywords, reserved words and built-in functions of GLSL (1.20 and later ones Mesa
// may warn about): a Cg name among them is renamed.
const char* const kReserved[] = {
    "attribute", "const", "uniform", "varying", "centroid", "break", "continue", "do", "for", "while",
    "if", "else", "in", "out", "inout", "float", "int", "void", "bool", "true", "false", "invariant",
    "discard", "return", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3",
    "mat3x4", "mat4x2", "mat4x3", "mat4x4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2",
    "bvec3", "bvec4", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow",
    "sampler2DShadow", "struct", "asm", "class", "union", "enum", "typedef", "template", "this",
    "packed", "goto", "switch", "default", "inline", "noinline", "volatile", "public", "static",
    "extern", "external", "interface", "long", "short", "double", "half", "fixed", "unsigned", "lowp",
    "mediump", "highp", "precision", "input", "output", "hvec2", "hvec3", "hvec4", "dvec2", "dvec3",
    "dvec4", "fvec2", "fvec3", "fvec4", "sampler2DRect", "sampler3DRect", "sampler2DRectShadow",
    "sizeof", "cast", "namespace", "using", "flat", "smooth", "noperspective", "layout", "patch",
    "sample", "subroutine", "uint", "uvec2", "uvec3", "uvec4", "case", "texture", "filter", "common",
    "partition", "active", "superp", "buffer", "shared", "coherent", "restrict", "readonly",
    "writeonly", "resource", "main", "isampler2D", "usampler2D", "samplerBuffer", "dmat2", "dmat3",
    "dmat4",
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "pow", "exp", "log", "exp2",
    "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "ceil", "fract", "mod", "min", "max",
    "clamp", "mix", "step", "smoothstep", "length", "distance", "dot", "cross", "normalize",
    "ftransform", "faceforward", "reflect", "refract", "matrixCompMult", "outerProduct", "transpose",
    "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal", "notEqual", "any",
    "all", "not", "texture1D", "texture1DProj", "texture1DLod", "texture1DProjLod", "texture2D",
    "texture2DProj", "texture2DLod", "texture2DProjLod", "texture3D", "texture3DProj",
    "texture3DLod", "texture3DProjLod", "textureCube", "textureCubeLod", "shadow1D", "shadow2D",
    "shadow1DProj", "shadow2DProj", "shadow1DLod", "shadow2DLod", "shadow1DProjLod",
    "shadow2DProjLod", "dFdx", "dFdy", "fwidth", "noise1", "noise2", "noise3", "noise4",
    "texture2DRect", "texture2DRectProj", "determinant", "inverse", "round", "roundEven", "trunc",
    "sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "isnan", "isinf", "modf", "texture2DGradARB",
    "texture1DGradARB", "texture3DGradARB", "textureCubeGradARB", "texture2DLodARB",
    "textureSize", "texelFetch", "textureLod", "textureProj", "textureGrad", "emit", "fma",
};

// Linear, case-sensitive scan of the whole table. sanitize calls it for struct, member, function,
// parameter, local and non-uniform global names.
bool isReserved(const std::string& n) {
    for (const char* r : kReserved)
        if (n == r) return true;
    return false;
}

// Letters for swizzle component numbers 0 to 3, so a component list {2, 0} is written as "zx".
const char* const kXyzw[] = {"x", "y", "z", "w"};

// Sub-expressions get parentheses; a statement's own expression does not.
std::string parenthesized(bool top, const std::string& s) { return top ? s : "(" + s + ")"; }

// The first n letters of xyzw, with n clamped to 0..4: swizzleOf(3) is "xyz", swizzleOf(0) and any
// negative n give the empty string, and anything above 4 gives "xyzw".
std::string swizzleOf(int n) {
    static const char* s[] = {"", "x", "xy", "xyz", "xyzw"};
    return s[n < 0 ? 0 : n > 4 ? 4 : n];
}

std::string floatText(double v) {
    if (!std::isfinite(v)) return v != v ? "(0.0/0.0)" : (v > 0 ? "1e38" : "-1e38");
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Parameter nodes a uniform of type t makes (itself, members, elements), saturated.
long long nodeCount(const Type& t) {
    // Counts saturate at 2^40 so that deeply nested or huge arrays cannot overflow; the count is
    // what uniformInfo charges against parameterBound_.
    const long long cap = 1LL << 40;
    long long n = 1;
    if (t.isArray()) {
        long long e = nodeCount(t.element());
        // Comparing against cap / arraySize before multiplying keeps the product from overflowing.
        // float4[3] counts 1 + 3 * 1 = 4 nodes, and a struct of two floats counts 1 + 1 + 1 = 3.
        n += e > cap / t.arraySize ? cap : e * t.arraySize;
    } else if (t.isStruct()) {
        for (const VarPtr& m : t.st->members) n += nodeCount(m->type);
    }
    return n > cap ? cap : n;
}

// A uniform bound to GL state by its semantic (": state.matrix.mvp"): the built-in it reads.
// Returns 0 when the semantic is no state binding, -1 when it names no known state.
int stateSemantic(const std::string& semantic, const Type& t, std::string& glsl) {
    // Only semantics beginning with the upper-case prefixes STATE. or GLSTATE. are state bindings;
    // anything else returns 0, and the uniform is then declared normally.
    std::string rest;
    if (semantic.compare(0, 6, "STATE.") == 0) rest = semantic.substr(6);
    else if (semantic.compare(0, 8, "GLSTATE.") == 0) rest = semantic.substr(8);
    else return 0;
    // The remainder is lower-cased and looked up as "glstate.<rest>", so "STATE.MATRIX.MVP" and
    // "GLSTATE.MATRIX.MVP" both query "glstate.matrix.mvp".
    for (char& c : rest)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    Type bound;
    if (!glStateBinding("glstate." + rest, glsl, bound)) return -1;
    // The declared type is compared after its base is replaced by Float, so an int or bool base
    // does not by itself cause a mismatch. A mismatch and an unknown state name both yield -1,
    // which callers report as an error.
    return t.withBase(Base::Float) == bound ? 1 : -1;
}

// std140 placement, for uniforms that live in a buffer.
struct Std140 {
    // Byte alignment and size under std140; the defaults describe one scalar.
    int align = 4;
    int size = 4;
};

// Smallest multiple of `to` not below v, for positive `to` and non-negative v: roundUp(20, 16) is
// 32, and roundUp(32, 16) stays 32.
int roundUp(int v, int to) { return (v + to - 1) / to * to; }

// An array element's alignment is raised to 16 and its stride is its size rounded up to that. So
// float[3] has stride 16 and takes 48 bytes, not 12.
Std140 std140Of(const Type& t) {
    if (t.isArray()) {
        Std140 e = std140Of(t.element());
        int stride = roundUp(e.size, roundUp(e.align, 16));
        return {roundUp(e.align, 16), stride * t.arraySize};
    }
    // Members are placed in order, each at its own alignment. The struct's alignment is the
    // largest member alignment rounded up to 16, and its size is padded to that. For struct {
    // float a; float3 b; }, a sits at 0 and b aligns to 16 and ends at 28, so the struct takes 32
    // bytes aligned to 16.
    if (t.base == Base::Struct) {
        int offset = 0, align = 4;
        if (t.st)
            for (const VarPtr& m : t.st->members) {
                Std140 x = std140Of(m->type);
                offset = roundUp(offset, x.align) + x.size;
                align = std::max(align, x.align);
            }
        align = roundUp(align, 16);
        return {align, roundUp(offset, align)};
    }
    if (t.shape == Shape::Matrix) return {16, t.rows * 16};  // a GLSL column (Cg row) per 16 bytes
    // vec2 aligns to 8. vec3 and vec4 align to 16, with vec3 counting only 12 bytes, so a
    // following float can use its last four bytes.
    if (t.shape == Shape::Vector) return t.cols == 2 ? Std140{8, 8} : Std140{16, t.cols * 4};
    // Scalars of every base, bool included, take 4 bytes.
    return {4, 4};
}

// Offsets of the members and elements under a buffer uniform placed at `offset`.
void placeInBuffer(ParamInfo& info, int index, int offset) {
    // Records the block index and byte offset on this node and recurses into its children. The
    // offsets follow the same rules as std140Of; if the two disagreed, the reported offsets would
    // not match where GLSL places the data.
    info.bufferIndex = index;
    info.bufferOffset = offset;
    const Type& t = info.type;
    if (t.isArray()) {
        Std140 e = std140Of(t.element());
        int stride = roundUp(e.size, roundUp(e.align, 16));
        // Element i of an array sits at offset + i * stride, with the stride computed as in
        // std140Of: the children of a float2[4] at offset 32 get 32, 48, 64 and 80.
        for (size_t i = 0; i < info.children.size(); ++i)
            placeInBuffer(info.children[i], index, offset + static_cast<int>(i) * stride);
    } else if (t.base == Base::Struct && t.st) {
        int at = 0;
        // Struct children are paired with members by position, and the loop stops at the shorter
        // of the two lists.
        for (size_t i = 0; i < info.children.size() && i < t.st->members.size(); ++i) {
            Std140 x = std140Of(t.st->members[i]->type);
            at = roundUp(at, x.align);
            placeInBuffer(info.children[i], index, offset + at);
            at += x.size;
        }
    }
}

// Bases from Sampler through SamplerRect, in enum order, count as samplers. For a struct, its
// hasSampler flag decides.
bool hasSamplerInside(const Type& t) {
    if (t.base >= Base::Sampler && t.base <= Base::SamplerRect) return true;
    return t.base == Base::Struct && t.st && t.st->hasSampler;
}

}  // namespace

// BUFFERn semantic: the uniform goes to block n (0..15).
int GlslWriter::bufferIndex(const VarDecl& v) {
    // Only "BUFFER" followed by exactly one or two digits names a block. "BUFFER3" gives 3, while
    // "BUFFER", "BUFFERx" and "BUFFER123" give -1 without any error, so the uniform stays an
    // ordinary one.
    const std::string& s = v.semantic;
    if (s.compare(0, 6, "BUFFER") != 0 || s.size() < 7 || s.size() > 8 ||
        s.find_first_not_of("0123456789", 6) != std::string::npos)
        return -1;
    int n = std::atoi(s.c_str() + 6);
    // Indices 16 to 99 and types holding a sampler are errors. -1 is returned, so callers fall
    // back to a plain uniform declaration while the error fails the compile.
    if (n > 15 || hasSamplerInside(v.type)) {
        error(v.loc, n > 15 ? "buffer index must be 0 to 15" : "samplers cannot live in a buffer");
        return -1;
    }
    return n;
}

// Declares a uniform inside its block; returns its offset there.
int GlslWriter::addToBuffer(const VarDecl& v, int index) {
    // bufferSize_[index] holds the running end of the block, and each uniform starts at that end
    // rounded up to its std140 alignment. After a float ending at 4, a float4 is placed at 16 and
    // the end moves to 32.
    Std140 x = std140Of(v.type);
    int& size = bufferSize_[index];
    int offset = roundUp(size, x.align);
    size = offset + x.size;
    // The member text collects in blocks_[index]. write prints it as one layout(std140) uniform
    // block per index, with members in the order they were added.
    blocks_[index] += "    " + declaration(v) + ";\n";
    return offset;
}

// Integer matrices are GLSL float matrices holding whole numbers; what is read out of
// one turns back into ints (not where it is written to).
static bool intMatrix(const Type& t) { return t.isMatrix() && t.base == Base::Int; }

// Stores the unit, diagnostics and options for the whole run; parameterBound_ reports through the
// same diagnostics under the writer's error code.
GlslWriter::GlslWriter(TranslationUnit& unit, Diagnostics& diag, const CompileOptions& options)
    : unit_(unit), diag_(diag), opt_(options), parameterBound_(diag, kWriterError) {}

// All writer errors share kWriterError; write returns false as soon as diag_ counts any error.
void GlslWriter::error(SourceLoc loc, const std::string& msg) { diag_.error(loc, kWriterError, msg); }

// A struct type is named by its assigned glslName, or void when no struct is attached to the type.
std::string GlslWriter::typeName(const Type& t) {
    if (t.base == Base::Struct) return t.st ? t.st->glslName : "void";
    switch (t.base) {
    case Base::Void: return "void";
    // A plain Cg sampler is written as sampler2D.
    case Base::Sampler: return "sampler2D";
    case Base::Sampler1D: return "sampler1D";
    case Base::Sampler2D: return "sampler2D";
    case Base::Sampler3D: return "sampler3D";
    case Base::SamplerCube: return "samplerCube";
    case Base::SamplerRect: return "sampler2DRect";
    case Base::Sampler1DArray: return "sampler1DArray";
    case Base::Sampler2DArray: return "sampler2DArray";
    default: break;
    }
    // Matrices are named by Cg rows and then columns: "mat" plus the row count, and "xC" only when
    // not square, so float3x4 becomes mat3x4. GLSL reads that as three columns of four, which is
    // Cg's matrix transposed; every matrix operation in this writer assumes that storage.
    if (t.shape == Shape::Matrix) {
        std::string n = "mat" + std::to_string(t.rows);
        if (t.rows != t.cols) n += "x" + std::to_string(t.cols);
        return n;
    }
    // Any base other than Int and Bool is written as float. Vectors take the matching ivec, bvec
    // or vec prefix and the column count, so int2 becomes ivec2 and float3 becomes vec3.
    const char* scalar = t.base == Base::Int ? "int" : t.base == Base::Bool ? "bool" : "float";
    if (t.shape == Shape::Scalar) return scalar;
    const char* prefix = t.base == Base::Int ? "ivec" : t.base == Base::Bool ? "bvec" : "vec";
    return prefix + std::to_string(t.cols);
}

// A name is renamed when it is a GLSL reserved word or built-in, starts with gl_ or cg_, or
// contains a double underscore. GLSL reserves gl_ and double underscores, and this writer uses the
// cg_ prefix for its own names such as cg_in0, cg_result and the helpers.
std::string GlslWriter::sanitize(const std::string& name) {
    std::string n = name;
    bool rename = isReserved(n) || n.compare(0, 3, "gl_") == 0 || n.compare(0, 3, "cg_") == 0 ||
                  n.find("__") != std::string::npos;
    if (!rename) return n;
    std::string out;
    // Each underscore followed by another is dropped, so any run of underscores shrinks to one:
    // "a__b" and "a___b" both become "a_b".
    for (size_t i = 0; i < n.size(); ++i) {
        if (n[i] == '_' && i + 1 < n.size() && n[i + 1] == '_') continue;
        out += n[i];
    }
    // A trailing underscore gets an x after it, so "a__" becomes "a_x". The cg_ prefix then gives
    // "cg_a_x", and "texture" becomes "cg_texture".
    if (!out.empty() && out.back() == '_') out += "x";
    return "cg_" + out;
}

// The vertex and the fragment program are linked into one GL program, where uniforms
// of the same name would be one uniform; Cg keeps them apart, so each stage prefixes its own.
std::string GlslWriter::uniformName(const std::string& name) const {
    // Runs of underscores collapse as in sanitize. No reserved check is needed because no entry of
    // the reserved table, and no gl_ name, starts with vs_ or fs_. For example, the fragment
    // uniform "light__pos" is written "fs_light_pos".
    std::string n = opt_.stage == Stage::Vertex ? "vs_" : "fs_";
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '_' && i + 1 < name.size() && name[i + 1] == '_') continue;
        n += name[i];
    }
    return n;
}

// Appends _1, _2 and so on until the name is free in usedGlobalNames_, then claims it: a second
// "vs_m" becomes "vs_m_1", and a third becomes "vs_m_2".
std::string GlslWriter::uniqueGlobal(const std::string& base) {
    std::string n = base;
    for (int i = 1; usedGlobalNames_.count(n); ++i) n = base + "_" + std::to_string(i);
    usedGlobalNames_.insert(n);
    return n;
}

// Names are fixed in a set order. Structs and globals claim unique names first, then reachable
// functions, which may reuse a name only for another function with a different signature. Struct
// members and parameters are only sanitized, since each lives in its own scope.
void GlslWriter::assignNames(FuncDecl& entry) {
    for (auto& s : unit_.structs) {
        s->glslName = uniqueGlobal(sanitize(s->name));
        for (VarPtr& m : s->members) m->glslName = sanitize(m->name);
    }
    // Uniform globals take the stage-prefixed uniform name and all other globals the sanitized
    // one; both pass through uniqueGlobal.
    for (VarPtr& g : unit_.globals) g->glslName = uniqueGlobal(g->isUniform ? uniformName(g->name) : sanitize(g->name));
    std::map<std::string, std::vector<std::string>> signatures;  // GLSL name -> parameter lists
    for (FuncPtr& f : unit_.funcs) {
        // Functions without a body, or not reachable from the entry, get no name here and are
        // never written.
        if (!f->body || !f->reachable) continue;
        std::string sig;
        // The signature is the GLSL parameter types, with [] for arrays, each followed by a comma:
        // (float3 a, float b[2]) gives "vec3,float[],".
        for (VarPtr& p : f->params) sig += typeName(p->type) + (p->type.isArray() ? "[]" : "") + ",";
        // The entry function becomes cg_entry_<name>, with the cg_ that sanitize adds stripped
        // first. Entry "main" becomes cg_entry_main rather than cg_entry_cg_main, and the name
        // main stays free for the generated main.
        std::string base = &*f == &entry ? "cg_entry_" + (sanitize(f->name).compare(0, 3, "cg_") == 0
                                                                 ? sanitize(f->name).substr(3) : f->name)
                                         : sanitize(f->name);
        std::string n = base;
        // Cg overloads that GLSL cannot tell apart (half and float) get distinct names.
        for (int i = 1;; ++i) {
            auto& sigs = signatures[n];
            bool clash = false;
            for (const std::string& s : sigs)
                if (s == sig) clash = true;
            // A candidate is rejected when a function of that name already has this signature, or
            // when a struct or global holds the name and no function does yet. f(float) and
            // f(float2) share "f" as GLSL overloads; of two overloads whose parameters print
            // alike, the second becomes f_1.
            if (!clash && !(usedGlobalNames_.count(n) && sigs.empty())) {
                sigs.push_back(sig);
                break;
            }
            n = base + "_" + std::to_string(i);
        }
        usedGlobalNames_.insert(n);
        f->glslName = n;
        // Parameter names are sanitized per function, so different functions may use the same
        // parameter names.
        for (VarPtr& p : f->params) p->glslName = sanitize(p->name);
    }
}

// Only a scalar headed for a non-scalar type is wrapped, e.g. "x" becomes "vec3(x)" when the
// result is float3; the base is never changed here. This serves the fmod helper, whose two
// parameters both have the result's type.
std::string GlslWriter::promote(const std::string& text, const Type& from, const Type& to) {
    if (from.shape == Shape::Scalar && to.shape != Shape::Scalar) return typeName(to) + "(" + text + ")";
    return text;
}

// Writes a literal directly in the wanted base, so no constructor call is needed. true and false
// become 1 and 0 for Int, or 1.0 and 0.0 for Float.
std::string GlslWriter::literal(const Expr& e, Base as) {
    if (e.text == "true" || e.text == "false") {
        if (as == Base::Bool) return e.text;
        bool v = e.text == "true";
        if (as == Base::Int) return v ? "1" : "0";
        return v ? "1.0" : "0.0";
    }
    double v;
    if (e.literalFloat) {
        // Integer literals are read with strtoull in base 0, so hexadecimal and leading-zero octal
        // text parse as well.
        v = std::strtod(e.text.c_str(), nullptr);
    } else {
        v = static_cast<double>(std::strtoull(e.text.c_str(), nullptr, 0));
    }
    // For Bool any non-zero value is true. For Int the value truncates toward zero, so 2.7 gives
    // 2, and anything above 2147483647 is written as 2147483647. For Float, "3" gives "3.0"
    // through floatText.
    if (as == Base::Bool) return v != 0 ? "true" : "false";
    if (as == Base::Int) {
        long long iv = static_cast<long long>(v);
        if (v > 2147483647.0 || v < -2147483648.0) iv = 2147483647;
        return std::to_string(iv);
    }
    return floatText(v);
}

std::string GlslWriter::convertExpr(const Expr& inner, const Type& to) {
    const Type& from = inner.type;
    // A scalar literal converted to a scalar type is rewritten in the target base, so converting 1
    // to float gives "1.0", not "float(1)".
    if (inner.kind == Expr::Literal && to.shape == Shape::Scalar) return literal(inner, to.base);
    std::string s = expr(inner);
    // Values of the same type, and structs and arrays, pass through unchanged; only scalar, vector
    // and matrix conversions produce new text.
    if (from == to) return s;
    std::string tn = typeName(to);
    std::string fn = typeName(from);
    if (to.isStruct() || to.isArray()) return s;
    if (from.shape == Shape::Scalar) {
        // A literal is rewritten in the target base for vector and matrix targets too, so 1
        // converted to float3 becomes "vec3(1.0)".
        if (inner.kind == Expr::Literal) s = literal(inner, to.base);
        // Scalar to scalar wraps in a constructor only when the GLSL names differ: int to float
        // gives "float(i)", while two bases both written as float need nothing.
        if (to.shape == Shape::Scalar) return tn == fn || inner.kind == Expr::Literal ? s : tn + "(" + s + ")";
        if (to.shape == Shape::Vector) return tn + "(" + s + ")";
        // every element of the matrix gets the value
        std::string row = "vec" + std::to_string(to.cols) + "(" + s + ")";
        std::string out = tn + "(";
        for (int r = 0; r < to.rows; ++r) out += (r ? ", " : "") + row;
        return out + ")";
    }
    if (from.shape == Shape::Vector) {
        // Vector to scalar keeps the first component, (v).x, and converts only when the scalar
        // GLSL names differ: float3 to int gives "int((v).x)".
        if (to.shape == Shape::Scalar) {
            std::string c = "(" + s + ").x";
            return typeName(Type::scalar(to.base)) == typeName(Type::scalar(from.base)) ? c : tn + "(" + c + ")";
        }
        if (to.shape == Shape::Vector) {
            // Vector to a shorter vector first swizzles the leading components, so float4 to
            // float2 gives "(v).xy". A change of base then adds a constructor, so float3 to int3
            // gives "ivec3(v)".
            if (to.cols < from.cols) s = "(" + s + ")." + swizzleOf(to.cols);
            if (typeName(Type::vector(from.base, to.cols)) == tn) return s;
            return tn + "(" + s + ")";
        }
        return tn + "(" + s + ")";  // float4 -> float2x2: same components, same order
    }
    // matrix to matrix: GLSL takes the upper-left part, which is Cg's too (rows are columns)
    if (tn == fn) return s;
    return tn + "(" + s + ")";
}

// Each helper's GLSL text is made once per pair of Cg name and GLSL type and kept in helpers_,
// while helperOrder_ keeps the order of first requests; write prints them before the program's
// functions. Every variant is named cg_<name>, so the copies for different types are GLSL
// overloads of one name.
std::string GlslWriter::helper(const std::string& name, const Type& t) {
    std::string T = typeName(t);
    std::string key = name + ":" + T;
    // Repeated requests return the name without generating the text again.
    if (helpers_.count(key)) return "cg_" + name;
    int n = t.components();
    std::string B = t.shape == Shape::Scalar ? "bool" : "bvec" + std::to_string(n);
    std::string zero = T + "(0.0)";
    std::string text;
    // tanh clamps its argument to plus or minus 40 before exp(2x): exp(80) is about 5.5e34 and
    // stays finite, where a larger x would give infinity over infinity. fmod and modf truncate
    // with sign(q) * floor(abs(q)), so results keep the sign of x: fmod(-3.0, 2.0) has q = -1.5,
    // truncated to -1, giving -3 - 2 * -1 = -1. round floors x + 0.5, so halves round up. Vector
    // isinf and isfinite multiply float copies of two bvecs, because GLSL's && takes only scalar
    // bools.
    if (name == "cosh") text = T + " cg_cosh(" + T + " x) { return (exp(x) + exp(-x)) * 0.5; }";
    else if (name == "sinh") text = T + " cg_sinh(" + T + " x) { return (exp(x) - exp(-x)) * 0.5; }";
    else if (name == "tanh")
        text = T + " cg_tanh(" + T + " x) { " + T + " e = exp(2.0 * clamp(x, -40.0, 40.0)); return (e - 1.0) / (e + 1.0); }";
    else if (name == "trunc") text = T + " cg_trunc(" + T + " x) { return sign(x) * floor(abs(x)); }";
    else if (name == "round") text = T + " cg_round(" + T + " x) { return floor(x + 0.5); }";
    else if (name == "fmod")
        text = T + " cg_fmod(" + T + " x, " + T + " y) { " + T + " q = x / y; return x - y * (sign(q) * floor(abs(q))); }";
    else if (name == "modf")
        text = T + " cg_modf(" + T + " x, out " + T + " ip) { ip = sign(x) * floor(abs(x)); return x - ip; }";
    else if (name == "sincos")
        text = "void cg_sincos(" + T + " x, out " + T + " s, out " + T + " c) { s = sin(x); c = cos(x); }";
    else if (name == "clip")
        text = "void cg_clip(" + T + " x) { if (" +
               (t.shape == Shape::Scalar ? std::string("x < 0.0") : "any(lessThan(x, " + zero + "))") +
               ") discard; }";
    else if (name == "isnan")
        text = B + " cg_isnan(" + T + " x) { return " + (t.shape == Shape::Scalar ? "x != x" : "notEqual(x, x)") + "; }";
    else if (name == "isinf")
        text = B + " cg_isinf(" + T + " x) { return " +
               (t.shape == Shape::Scalar ? "x == x && abs(x) > 3.4e38" : "bvec" + std::to_string(n) + "(vec" +
                                                 std::to_string(n) + "(equal(x, x)) * vec" + std::to_string(n) +
                                                 "(greaterThan(abs(x), " + T + "(3.4e38))))") +
               "; }";
    else if (name == "isfinite")
        text = B + " cg_isfinite(" + T + " x) { return " +
               (t.shape == Shape::Scalar ? "x == x && abs(x) <= 3.4e38" : "bvec" + std::to_string(n) + "(vec" +
                                                 std::to_string(n) + "(equal(x, x)) * vec" + std::to_string(n) +
                                                 "(lessThanEqual(abs(x), " + T + "(3.4e38))))") +
               "; }";
    else if (name == "lit")
        text = "vec4 cg_lit(float ndotl, float ndoth, float m) { return vec4(1.0, max(ndotl, 0.0), "
               "(ndotl < 0.0 || ndoth < 0.0) ? 0.0 : pow(ndoth, m), 1.0); }";
    else if (name == "determinant") {
        // 2x2 is computed directly, and 3x3 as the scalar triple product of the columns. Any other
        // size gets the 4x4 text, a Laplace expansion over the 2x2 minors of the first two and the
        // last two columns. Transposing leaves a determinant unchanged, so GLSL's storage order
        // needs no extra step.
        if (t.rows == 2)
            text = "float cg_determinant(mat2 m) { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }";
        else if (t.rows == 3)
            text = "float cg_determinant(mat3 m) { return dot(m[0], cross(m[1], m[2])); }";
        else
            text = "float cg_determinant(mat4 m) {\n"
                   "    float b00 = m[0][0] * m[1][1] - m[0][1] * m[1][0];\n"
                   "    float b01 = m[0][0] * m[1][2] - m[0][2] * m[1][0];\n"
                   "    float b02 = m[0][0] * m[1][3] - m[0][3] * m[1][0];\n"
                   "    float b03 = m[0][1] * m[1][2] - m[0][2] * m[1][1];\n"
                   "    float b04 = m[0][1] * m[1][3] - m[0][3] * m[1][1];\n"
                   "    float b05 = m[0][2] * m[1][3] - m[0][3] * m[1][2];\n"
                   "    float b06 = m[2][0] * m[3][1] - m[2][1] * m[3][0];\n"
                   "    float b07 = m[2][0] * m[3][2] - m[2][2] * m[3][0];\n"
                   "    float b08 = m[2][0] * m[3][3] - m[2][3] * m[3][0];\n"
                   "    float b09 = m[2][1] * m[3][2] - m[2][2] * m[3][1];\n"
                   "    float b10 = m[2][1] * m[3][3] - m[2][3] * m[3][1];\n"
                   "    float b11 = m[2][2] * m[3][3] - m[2][3] * m[3][2];\n"
                   "    return b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;\n"
                   "}";
    }
    helpers_[key] = text;
    helperOrder_.push_back(key);
    return "cg_" + name;
}

// The first three characters of the Cg lookup name are dropped, so "tex2Dproj" leaves "2Dproj".
// Every family is tried as a prefix and the last match wins, so "1DARRAY" beats "1D" because it
// comes later in the list. The text after the family is the variant: empty, "proj", "lod", or
// anything else, which takes the bias path.
std::string GlslWriter::textureCall(const Expr& e, const std::string& name) {
    std::string rest = name.substr(3);
    std::string family;
    for (const char* f : {"1D", "2D", "3D", "CUBE", "RECT", "1DARRAY", "2DARRAY"})
        if (rest.compare(0, std::string(f).size(), f) == 0) family = f;
    std::string variant = rest.substr(family.size());
    if (family == "1DARRAY" || family == "2DARRAY") return arrayTextureCall(e, name, family == "1DARRAY" ? 2 : 3, variant);
    // The GLSL 1.20 lookup for each family: texture1D, texture2D, texture3D, textureCube, and
    // texture2DRect, which needs the rectangle extension that write enables from needRect_.
    std::string fn = family == "CUBE" ? "textureCube" : family == "RECT" ? "texture2DRect" : "texture" + family;
    if (family == "RECT") needRect_ = true;
    std::string s = expr(*e.kids[0]);
    std::string c = expr(*e.kids[1]);
    // dims is the number of coordinate components the lookup reads: 1 for 1D, 2 for 2D and RECT,
    // and 3 for 3D and CUBE.
    int dims = family == "1D" ? 1 : family == "2D" || family == "RECT" ? 2 : 3;
    std::string coordSw = swizzleOf(dims);
    if (variant.empty()) {
        // Four arguments mean explicit derivatives. They become the GradARB lookups, which need
        // the shader texture LOD extension: tex2D(s, uv, dx, dy) becomes texture2DGradARB(s, uv,
        // dx, dy).
        if (e.kids.size() == 4) {
            needLod_ = true;
            if (family == "RECT") {
                error(e.loc, "derivative lookups on RECT samplers are not supported");
                return "vec4(0.0)";
            }
            return fn + "GradARB(" + s + ", " + c + ", " + expr(*e.kids[2]) + ", " + expr(*e.kids[3]) + ")";
        }
        return fn + "(" + s + ", " + c + ")";
    }
    if (variant == "proj") {
        // There is no projective cube lookup, so the coordinate's xyz is divided by its w
        // explicitly.
        if (family == "CUBE") return "textureCube(" + s + ", (" + c + ").xyz / (" + c + ").w)";
        return fn + "Proj(" + s + ", " + c + ")";
    }
    // The lod and bias variants carry the level or bias in the coordinate's w and read its first
    // dims components as the coordinate: tex2Dlod(s, c) becomes texture2DLod(s, (c).xy, (c).w).
    std::string xy = "(" + c + ")." + coordSw;
    std::string w = "(" + c + ").w";
    if (family == "RECT") return fn + "(" + s + ", " + xy + ")";  // no mipmaps on rectangles
    if (variant == "lod") {
        // GLSL 1.20 provides the Lod lookups to vertex shaders, so only fragment programs need the
        // extension.
        if (opt_.stage == Stage::Fragment) needLod_ = true;
        return fn + "Lod(" + s + ", " + xy + ", " + w + ")";
    }
    // bias
    if (opt_.stage == Stage::Vertex) {
        // Vertex shaders have no implicit level of detail to bias, so bias lookups are refused
        // there.
        error(e.loc, "\"" + name + "\" is only available in fragment programs");
        return "vec4(0.0)";
    }
    // The bias is passed as the third argument of the ordinary lookup: tex2Dbias(s, c) becomes
    // texture2D(s, (c).xy, (c).w).
    return fn + "(" + s + ", " + xy + ", " + w + ")";
}

// Texture arrays have GLSL 1.30's lookups only (the program is written as 1.30).
std::string GlslWriter::arrayTextureCall(const Expr& e, const std::string& name, int dims, const std::string& variant) {
    // dims counts the coordinate including the layer, as textureCall passes it: 2 for 1DARRAY and
    // 3 for 2DARRAY.
    std::string s = expr(*e.kids[0]);
    std::string c = expr(*e.kids[1]);
    std::string gradSw = dims == 2 ? "x" : "xy";  // derivatives leave out the layer
    if (variant.empty()) {
        if (e.kids.size() == 4)
            return "textureGrad(" + s + ", " + c + ", (" + expr(*e.kids[2]) + ")." + gradSw + ", (" + expr(*e.kids[3]) +
                   ")." + gradSw + ")";
        return "texture(" + s + ", " + c + ")";
    }
    if (variant == "proj") {
        error(e.loc, "\"" + name + "\": projective lookups on texture arrays are not supported");
        return "vec4(0.0)";
    }
    // The lod and bias variants take the coordinate and layer from the first dims components and
    // the level or bias from w: a 2DARRAY lod lookup becomes textureLod(s, (c).xyz, (c).w).
    std::string coord = "(" + c + ")." + swizzleOf(dims);
    std::string w = "(" + c + ").w";
    if (variant == "lod") return "textureLod(" + s + ", " + coord + ", " + w + ")";
    if (opt_.stage == Stage::Vertex) {
        error(e.loc, "\"" + name + "\" is only available in fragment programs");
        return "vec4(0.0)";
    }
    return "texture(" + s + ", " + coord + ", " + w + ")";
}

std::string GlslWriter::builtinCall(const Expr& e) {
    const BuiltinInfo& info = builtinInfo(e.builtin);
    std::string name = info.name;
    std::vector<std::string> a;
    // Every argument is written once up front into a, in order, so most cases below only arrange
    // the translated texts.
    for (const ExprPtr& k : e.kids) a.push_back(expr(*k));
    auto joined = [&]() {
        std::string s;
        for (size_t i = 0; i < a.size(); ++i) s += (i ? ", " : "") + a[i];
        return s;
    };
    switch (info.kind) {
    case BuiltinKind::Componentwise:
        // saturate becomes a clamp to 0..1. log10 is computed as log2 times log10(2), which is
        // about 0.30103. ldexp is x times exp2 of the exponent.
        if (name == "saturate") return "clamp(" + a[0] + ", 0.0, 1.0)";
        if (name == "log10") return "(log2(" + a[0] + ") * 0.301029995664)";
        if (name == "ldexp") return "(" + a[0] + " * exp2(" + a[1] + "))";
        // A non-empty glsl name maps straight to that built-in; otherwise a helper is generated
        // under the Cg name, typed by the call's result type.
        if (*info.glsl) return std::string(info.glsl) + "(" + joined() + ")";
        return helper(name, e.type) + "(" + joined() + ")";
    case BuiltinKind::Geometric:
        return std::string(info.glsl) + "(" + joined() + ")";
    case BuiltinKind::Derivative:
        if (opt_.stage == Stage::Vertex) {
            error(e.loc, "\"" + name + "\" is only available in fragment programs");
            return "0.0";
        }
        return std::string(info.glsl) + "(" + a[0] + ")";
    case BuiltinKind::Reduce: {
        const Type& t = e.kids[0]->type;
        // any and all on bools pass through, and a scalar bool is its own answer. Numeric
        // arguments are compared with zero first: any of a float3 v becomes any(notEqual(v,
        // vec3(0))), and a scalar x becomes (x != float(0)).
        if (t.base == Base::Bool) return t.shape == Shape::Scalar ? a[0] : name + "(" + a[0] + ")";
        std::string zero = typeName(t) + "(0)";
        if (t.shape == Shape::Scalar) return "(" + a[0] + " != " + zero + ")";
        return name + "(notEqual(" + a[0] + ", " + zero + "))";
    }
    case BuiltinKind::Mul: {
        // When an int matrix yields a non-matrix int result, the product is wrapped in that int
        // type, because the matrix itself is stored as float.
        const Type& x = e.kids[0]->type;
        const Type& y = e.kids[1]->type;
        // GLSL holds the transpose of every Cg matrix, so the operands swap.
        if ((intMatrix(x) || intMatrix(y)) && !e.type.isMatrix() && e.type.base == Base::Int)
            return typeName(e.type) + "(" + a[1] + " * " + a[0] + ")";
        // Cg's mul(M, v) is M v. With G, the transposed copy GLSL holds, v * G equals M v, so "(v
        // * G)" is written; mul(v, M) likewise becomes "(G * v)".
        if (x.isMatrix() || y.isMatrix()) return "(" + a[1] + " * " + a[0] + ")";
        // mul of two vectors is their dot product.
        return "dot(" + a[0] + ", " + a[1] + ")";
    }
    case BuiltinKind::Transpose:
        return "transpose(" + a[0] + ")";
    case BuiltinKind::Determinant:
        return helper("determinant", e.kids[0]->type) + "(" + a[0] + ")";
    case BuiltinKind::Lit:
        return helper("lit", e.type) + "(" + joined() + ")";
    case BuiltinKind::Modf:
        return helper("modf", e.type) + "(" + joined() + ")";
    case BuiltinKind::Sincos:
        // sincos takes its helper type from its first out argument, which has the type of both
        // sine and cosine.
        return helper("sincos", e.kids[1]->type) + "(" + joined() + ")";
    case BuiltinKind::Clip:
        if (opt_.stage == Stage::Vertex) {
            error(e.loc, "\"clip\" is only available in fragment programs");
            return "0";
        }
        return helper("clip", e.kids[0]->type) + "(" + a[0] + ")";
    case BuiltinKind::IsTest:
        return helper(name, e.kids[0]->type) + "(" + a[0] + ")";
    case BuiltinKind::Texture:
        return textureCall(e, name);
    }
    return "0";
}

// e.text is the operator, ++ or --, written after the operand.
std::string GlslWriter::exprPostfix(const Expr& e, bool top) {
    std::string s = expr(*e.kids[0]) + e.text;
    return top ? s : "(" + s + ")";
}

std::string GlslWriter::exprIndex(const Expr& e) {
    // The index is written as a top-level expression, since the brackets already group it. An int
    // matrix is stored as float, so a row read from it is converted back: m[1] of an int2x2
    // becomes ivec2(m[1]). The exception is when writing_ marks an assignment target, because a
    // constructor cannot be assigned to.
    std::string s = expr(*e.kids[0]) + "[" + expr(*e.kids[1], true) + "]";
    if (intMatrix(e.kids[0]->type) && !writing_) return typeName(e.type) + "(" + s + ")";
    return s;
}

std::string GlslWriter::exprBinary(const Expr& e, bool top) {
    const std::string& op = e.text;
    std::string l = expr(*e.kids[0]), r = expr(*e.kids[1]);
    const Type& lt = e.kids[0]->type;
    const Type& rt = e.kids[1]->type;
    bool vec = lt.isVector() || rt.isVector();
    // GLSL's relational operators take only scalars, so any vector operand turns the comparison
    // into lessThan, equal and the like, which need no parentheses.
    if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=") {
        if (!vec) return parenthesized(top, l + " " + op + " " + r);
        const char* f = op == "<" ? "lessThan" : op == ">" ? "greaterThan" : op == "<=" ? "lessThanEqual"
                        : op == ">=" ? "greaterThanEqual" : op == "==" ? "equal" : "notEqual";
        return std::string(f) + "(" + l + ", " + r + ")";
    }
    if (op == "&&" || op == "||") {
        // && and || take only scalar bools in GLSL, so bvec operands become float vectors: &&
        // multiplies them, || takes their max, and bvecN converts the result back. For bool3
        // values, a && b becomes bvec3(vec3(a) * vec3(b)). Both sides are always evaluated.
        if (!vec) return parenthesized(top, l + " " + op + " " + r);
        std::string n = std::to_string(e.type.cols);
        std::string v = "vec" + n;
        if (op == "&&") return "bvec" + n + "(" + v + "(" + l + ") * " + v + "(" + r + "))";
        return "bvec" + n + "(max(" + v + "(" + l + "), " + v + "(" + r + ")))";
    }
    // Cg's * on two matrices multiplies element by element, which GLSL's * does not, so it maps to
    // matrixCompMult.
    if (op == "*" && lt.isMatrix() && rt.isMatrix()) return "matrixCompMult(" + l + ", " + r + ")";
    if (op == "%") {
        // Integer % becomes l - r * (l / r) with GLSL's truncating int division: 7 % 3 gives 7 - 3
        // * 2 = 1. Float % goes to the fmod helper, with scalar operands widened to the result
        // type.
        if (e.type.base == Base::Int) return "(" + l + " - " + r + " * (" + l + " / " + r + "))";
        return helper("fmod", e.type) + "(" + promote(l, lt, e.type) + ", " + promote(r, rt, e.type) + ")";
    }
    return parenthesized(top, l + " " + op + " " + r);
}

std::string GlslWriter::exprUnary(const Expr& e, bool top) {
    const std::string& op = e.text;
    std::string x = expr(*e.kids[0]);
    // Unary plus is dropped. ! on a vector becomes not(), because GLSL's ! takes only a scalar
    // bool.
    if (op == "+") return x;
    if (op == "!" && e.type.shape != Shape::Scalar) return "not(" + x + ")";
    return parenthesized(top, op + x);
}

std::string GlslWriter::exprAssign(const Expr& e, bool top) {
    const Expr& lhs = *e.kids[0];
    // A matrix swizzle of several elements is written as a constructor, which cannot be assigned
    // to, so such targets are refused.
    if (lhs.kind == Expr::Member && lhs.member == MemberKind::MatrixSwizzle && lhs.comps.size() > 1) {
        error(e.loc, "assignment to several matrix elements at once is not supported");
        return "0";
    }
    // A swizzle of a scalar, such as x.x = y, assigns to the scalar itself; exprMember would give
    // the bare name or a constructor instead.
    if (lhs.kind == Expr::Member && lhs.member == MemberKind::Swizzle && lhs.kids[0]->type.shape == Shape::Scalar) {
        return parenthesized(top, expr(*lhs.kids[0]) + " " + e.text + " " + expr(*e.kids[1]));
    }
    // writing_ is set while the target is written so that int-matrix reads inside it stay bare and
    // assignable; it is then restored to the outer value. e.text holds the operator, so compound
    // forms such as += pass through.
    bool was = writing_;
    writing_ = true;
    std::string target = expr(lhs);
    writing_ = was;
    return parenthesized(top, target + " " + e.text + " " + expr(*e.kids[1]));
}

std::string GlslWriter::exprTernary(const Expr& e, bool top) {
    const Type& c = e.kids[0]->type;
    // GLSL's ?: needs one scalar bool, so a vector condition selects per component with mix.
    // vecN(cond) is 1.0 where the condition is true, which picks the second operand there and the
    // third elsewhere. Both branches are always evaluated.
    if (c.isVector()) {
        return "mix(" + expr(*e.kids[2]) + ", " + expr(*e.kids[1]) + ", vec" + std::to_string(c.cols) + "(" +
               expr(*e.kids[0]) + "))";
    }
    return parenthesized(top, expr(*e.kids[0]) + " ? " + expr(*e.kids[1]) + " : " + expr(*e.kids[2]));
}

std::string GlslWriter::exprCall(const Expr& e) {
    // builtin holds a built-in's index and is negative for user calls. A user call uses the
    // callee's assigned glslName, or the written name when no function was resolved.
    if (e.builtin >= 0) return builtinCall(e);
    std::string s = (e.func ? e.func->glslName : e.text) + "(";
    for (size_t i = 0; i < e.kids.size(); ++i) s += (i ? ", " : "") + expr(*e.kids[i]);
    return s + ")";
}

std::string GlslWriter::exprConstruct(const Expr& e) {
    std::string s = typeName(e.type);
    // Arrays use the GLSL array constructor form, e.g. float[3](a, b, c).
    if (e.type.isArray()) s += "[" + std::to_string(e.type.arraySize) + "]";
    s += "(";
    for (size_t i = 0; i < e.kids.size(); ++i) s += (i ? ", " : "") + expr(*e.kids[i]);
    return s + ")";
}

std::string GlslWriter::exprMember(const Expr& e) {
    const Expr& base = *e.kids[0];
    std::string b = expr(base);
    // The field is looked up by index in the base's struct, so the member's assigned GLSL name is
    // written rather than the Cg one.
    if (e.member == MemberKind::Field) return b + "." + base.type.st->members[static_cast<size_t>(e.fieldIndex)]->glslName;
    if (e.member == MemberKind::MatrixSwizzle) {
        // Element number rc stands for row rc / 4 and column rc % 4, and b[row] is the GLSL column
        // holding that Cg row, so element 6 is written b[1][2]. A single element of an int matrix
        // is read through int() unless it is being assigned; several elements are gathered in a
        // constructor of the result type.
        auto one = [&](int rc) { return b + "[" + std::to_string(rc / 4) + "][" + std::to_string(rc % 4) + "]"; };
        if (e.comps.size() == 1) return intMatrix(base.type) && !writing_ ? "int(" + one(e.comps[0]) + ")" : one(e.comps[0]);
        std::string s = typeName(e.type) + "(";
        for (size_t i = 0; i < e.comps.size(); ++i) s += (i ? ", " : "") + one(e.comps[i]);
        return s + ")";
    }
    // A swizzle of a scalar repeats it: x.x stays x, and x.xxx becomes vec3(x).
    if (base.type.shape == Shape::Scalar) {
        if (e.comps.size() == 1) return b;
        return typeName(e.type) + "(" + b + ")";
    }
    std::string sw;
    for (int c : e.comps) sw += kXyzw[c];
    // Identifiers, members, indexings, calls and constructors can take a swizzle directly; any
    // other base, such as a binary expression, is parenthesized first.
    if (base.kind == Expr::Ident || base.kind == Expr::Member || base.kind == Expr::Index ||
        base.kind == Expr::Call || base.kind == Expr::Construct)
        return b + "." + sw;
    return "(" + b + ")." + sw;
}

// The parentheses keep the comma sequence a single expression inside argument lists and
// initializers.
std::string GlslWriter::exprComma(const Expr& e) {
    std::string s;
    for (size_t i = 0; i < e.kids.size(); ++i) s += (i ? ", " : "") + expr(*e.kids[i]);
    return "(" + s + ")";
}

// top is passed as true for a whole statement expression, an initializer or an index, where outer
// parentheses are not needed. Nested operands are written with the default and get parentheses
// around operator expressions.
std::string GlslWriter::expr(const Expr& e, bool top) {
    switch (e.kind) {
    case Expr::Literal:
        return literal(e, e.type.base);
    case Expr::Ident:
        if (e.var) {
            // Every identifier bound to a variable is recorded in referenced_, which later sets
            // the referenced flag of global uniforms. A variable without an assigned GLSL name
            // falls back to its sanitized Cg name, and an unbound identifier is written as it
            // stands.
            referenced_.insert(e.var);
            if (e.var->glslName.empty()) return sanitize(e.var->name);
            return e.var->glslName;
        }
        return e.text;
    case Expr::Binary:
        return exprBinary(e, top);
    case Expr::Unary:
        return exprUnary(e, top);
    case Expr::Postfix:
        return exprPostfix(e, top);
    case Expr::Assign:
        return exprAssign(e, top);
    case Expr::Ternary:
        return exprTernary(e, top);
    case Expr::Call:
        return exprCall(e);
    case Expr::Construct:
        return exprConstruct(e);
    case Expr::Cast:
    case Expr::Convert:
        // Casts and implicit conversions share convertExpr, which writes the operand itself.
        return convertExpr(*e.kids[0], e.type);
    case Expr::Member:
        return exprMember(e);
    case Expr::Index:
        return exprIndex(e);
    case Expr::Comma:
        return exprComma(e);
    case Expr::InitList:
        break;
    }
    return "0";
}

// Arrays put their size after the name, as in float w[4]; struct members, parameters, locals and
// buffer members all use this form.
std::string GlslWriter::declaration(const VarDecl& v) {
    std::string s = typeName(v.type) + " " + v.glslName;
    if (v.type.isArray()) s += "[" + std::to_string(v.type.arraySize) + "]";
    return s;
}

// Always writes braces, wrapping a single non-block statement, so every if, loop and function body
// is braced. The caller writes the text before "{" and the line end after "}".
void GlslWriter::block(const Stmt& s, int indent) {
    std::string pad(static_cast<size_t>(indent) * 4, ' ');
    body_ << "{\n";
    if (s.kind == Stmt::Block) {
        for (const StmtPtr& c : s.stmts) stmt(*c, indent + 1);
    } else {
        stmt(s, indent + 1);
    }
    body_ << pad << "}";
}

void GlslWriter::stmt(const Stmt& s, int indent) {
    std::string pad(static_cast<size_t>(indent) * 4, ' ');
    switch (s.kind) {
    case Stmt::Block:
        body_ << pad;
        block(s, indent);
        body_ << "\n";
        break;
    case Stmt::Decl:
        for (const VarPtr& v : s.decls) {
            // A local gets its sanitized name when it is declared, so later identifiers naming it
            // use that name.
            v->glslName = sanitize(v->name);
            body_ << pad << declaration(*v);
            if (v->init) body_ << " = " << expr(*v->init, true);
            body_ << ";\n";
        }
        break;
    case Stmt::ExprS:
        body_ << pad << expr(*s.expr, true) << ";\n";
        break;
    case Stmt::If:
        body_ << pad << "if (" << expr(*s.expr, true) << ") ";
        block(*s.then, indent);
        if (s.otherwise) {
            body_ << " else ";
            block(*s.otherwise, indent);
        }
        body_ << "\n";
        break;
    case Stmt::For: {
        std::string init;
        if (s.init) {
            // A declaring for-init lists all its variables in one declaration, such as "int i = 0,
            // j = 1", and one GLSL declaration has a single type; a differing type is reported but
            // still written.
            if (s.init->kind == Stmt::Decl) {
                for (size_t i = 0; i < s.init->decls.size(); ++i) {
                    VarDecl& v = *s.init->decls[i];
                    v.glslName = sanitize(v.name);
                    if (i == 0) {
                        init = declaration(v);
                    } else {
                        if (v.type != s.init->decls[0]->type)
                            error(v.loc, "a for loop may declare variables of one type only");
                        init += ", " + v.glslName;
                    }
                    if (v.init) init += " = " + expr(*v.init, true);
                }
            } else if (s.init->expr) {
                init = expr(*s.init->expr, true);
            }
        }
        // A missing condition or step leaves its slot empty, as in for (;;).
        body_ << pad << "for (" << init << "; " << (s.expr ? expr(*s.expr, true) : std::string()) << "; "
              << (s.step ? expr(*s.step, true) : std::string()) << ") ";
        block(*s.then, indent);
        body_ << "\n";
        break;
    }
    case Stmt::While:
        body_ << pad << "while (" << expr(*s.expr, true) << ") ";
        block(*s.then, indent);
        body_ << "\n";
        break;
    case Stmt::Do:
        body_ << pad << "do ";
        block(*s.then, indent);
        body_ << " while (" << expr(*s.expr, true) << ");\n";
        break;
    case Stmt::Break:
        body_ << pad << "break;\n";
        break;
    case Stmt::Continue:
        body_ << pad << "continue;\n";
        break;
    case Stmt::Return:
        body_ << pad << "return" << (s.expr ? " " + expr(*s.expr, true) : std::string()) << ";\n";
        break;
    case Stmt::Discard:
        // In a vertex program discard is an error, but the statement is still written.
        if (opt_.stage == Stage::Vertex) error(s.loc, "discard is only available in fragment programs");
        body_ << pad << "discard;\n";
        break;
    case Stmt::Empty:
        break;
    }
}

// Writes the full definition. In-only parameters get no qualifier, out ones get out and in-out
// ones get inout, exactly as in the prototypes that write prints first.
void GlslWriter::function(const FuncDecl& f) {
    body_ << typeName(f.returnType) << " " << f.glslName << "(";
    for (size_t i = 0; i < f.params.size(); ++i) {
        const VarDecl& p = *f.params[i];
        if (i) body_ << ", ";
        if (p.isOut) body_ << (p.isIn ? "inout " : "out ");
        body_ << declaration(p);
    }
    body_ << ") ";
    block(*f.body, 0);
    body_ << "\n\n";
}

bool GlslWriter::bindInput(const std::string& sem, Binding& b, SourceLoc loc, CompileResult& result) {
    // Trailing digits are split off as the index: "TEXCOORD3" gives base TEXCOORD and index 3, and
    // "COLOR" gives index 0.
    std::string base = sem;
    int index = 0;
    size_t d = base.find_last_not_of("0123456789");
    if (d + 1 < base.size()) {
        index = std::atoi(base.c_str() + d + 1);
        base = base.substr(0, d + 1);
    }
    // Built-in inputs are read-only, so every input binding is marked not writable. b.size is set
    // here only for the one- and three-component built-ins.
    b.writable = false;
    if (opt_.stage == Stage::Vertex) {
        if ((base == "POSITION" || base == "VERTEX") && index == 0) { b.glsl = "gl_Vertex"; return true; }
        if (base == "NORMAL" && index == 0) { b.glsl = "gl_Normal"; b.size = 3; return true; }
        if ((base == "COLOR" || base == "COL") && index <= 1) {
            b.glsl = index ? "gl_SecondaryColor" : "gl_Color";
            return true;
        }
        if (base == "DIFFUSE" && index == 0) { b.glsl = "gl_Color"; return true; }
        if (base == "SPECULAR" && index == 0) { b.glsl = "gl_SecondaryColor"; return true; }
        if ((base == "TEXCOORD" || base == "TEX") && index <= 7) {
            b.glsl = "gl_MultiTexCoord" + std::to_string(index);
            return true;
        }
        if ((base == "FOGCOORD" || base == "FOG") && index == 0) { b.glsl = "gl_FogCoord"; b.size = 1; return true; }
        // Generic vertex attributes: ATTR0 to ATTR15 use their own index, and some named semantics
        // take fixed ones (BLENDWEIGHT 1, PSIZE 6, BLENDINDICES 7, TANGENT 14, BINORMAL 15). Each
        // is read from an attribute named cg_ATTR<n>.
        int attr = -1;
        if (base == "ATTR" && index <= 15) attr = index;
        else if (base == "BLENDWEIGHT" && index == 0) attr = 1;
        else if (base == "PSIZE" && index == 0) attr = 6;
        else if (base == "BLENDINDICES" && index == 0) attr = 7;
        else if (base == "TANGENT" && index == 0) attr = 14;
        else if (base == "BINORMAL" && index == 0) attr = 15;
        if (attr >= 0) {
            b.glsl = "cg_ATTR" + std::to_string(attr);
            bool known = false;
            // An index is added to result.attributes only once, so two inputs bound to one
            // attribute share the single declaration that write prints.
            for (const AttributeBinding& a : result.attributes)
                if (a.index == attr) known = true;
            if (!known) result.attributes.push_back({b.glsl, attr});
            return true;
        }
    } else {
        if ((base == "COLOR" || base == "COL") && index <= 1) {
            b.glsl = index ? "gl_SecondaryColor" : "gl_Color";
            return true;
        }
        if (base == "DIFFUSE" && index == 0) { b.glsl = "gl_Color"; return true; }
        if (base == "SPECULAR" && index == 0) { b.glsl = "gl_SecondaryColor"; return true; }
        if ((base == "TEXCOORD" || base == "TEX") && index <= 7) {
            b.glsl = "gl_TexCoord[" + std::to_string(index) + "]";
            return true;
        }
        if ((base == "WPOS" || base == "POSITION" || base == "HPOS") && index == 0) {
            b.glsl = "gl_FragCoord";
            return true;
        }
        if ((base == "FOG" || base == "FOGC") && index == 0) { b.glsl = "gl_FogFragCoord"; b.size = 1; return true; }
        if ((base == "FACE" || base == "VFACE") && index == 0) {
            // Fragment FACE is gl_FrontFacing turned into 1.0 for front faces and -1.0 for back
            // faces.
            b.glsl = "(gl_FrontFacing ? 1.0 : -1.0)";
            b.size = 1;
            return true;
        }
    }
    error(loc, "semantic \"" + sem + "\" cannot be an input of a " +
                   (opt_.stage == Stage::Vertex ? "vertex" : "fragment") + " program");
    return false;
}

bool GlslWriter::bindOutput(const std::string& sem, Binding& b, SourceLoc loc) {
    std::string base = sem;
    int index = 0;
    size_t d = base.find_last_not_of("0123456789");
    if (d + 1 < base.size()) {
        index = std::atoi(base.c_str() + d + 1);
        base = base.substr(0, d + 1);
    }
    if (opt_.stage == Stage::Vertex) {
        if ((base == "POSITION" || base == "HPOS") && index == 0) { b.glsl = "gl_Position"; return true; }
        if ((base == "COLOR" || base == "COL") && index <= 1) {
            // A vertex colour is written to both the front and the back built-in through b.also,
            // so two-sided lighting shows the same colour on both sides; BCOL writes the back
            // colour alone.
            b.glsl = index ? "gl_FrontSecondaryColor" : "gl_FrontColor";
            b.also = index ? "gl_BackSecondaryColor" : "gl_BackColor";
            return true;
        }
        if (base == "DIFFUSE" && index == 0) { b.glsl = "gl_FrontColor"; b.also = "gl_BackColor"; return true; }
        if (base == "SPECULAR" && index == 0) {
            b.glsl = "gl_FrontSecondaryColor";
            b.also = "gl_BackSecondaryColor";
            return true;
        }
        if (base == "BCOL" && index <= 1) { b.glsl = index ? "gl_BackSecondaryColor" : "gl_BackColor"; return true; }
        if ((base == "TEXCOORD" || base == "TEX") && index <= 7) {
            b.glsl = "gl_TexCoord[" + std::to_string(index) + "]";
            return true;
        }
        if ((base == "FOG" || base == "FOGC") && index == 0) { b.glsl = "gl_FogFragCoord"; b.size = 1; return true; }
        if ((base == "PSIZE" || base == "PSIZ") && index == 0) { b.glsl = "gl_PointSize"; b.size = 1; return true; }
    } else {
        if ((base == "COLOR" || base == "COL") && index <= 3) {
            // Fragment colours get a placeholder that write later turns into gl_FragColor or
            // gl_FragData[n]. fragOutputs_ keeps one more than the highest index, and any index
            // above 0 sets fragDataUsed_, which makes every colour use gl_FragData.
            b.glsl = "cg_frag_color" + std::to_string(index);  // resolved in writeMain
            if (index + 1 > fragOutputs_) fragOutputs_ = index + 1;
            if (index > 0) fragDataUsed_ = true;
            return true;
        }
        // DEPTH and DEPR write gl_FragDepth, a single float.
        if ((base == "DEPTH" || base == "DEPR") && index == 0) { b.glsl = "gl_FragDepth"; b.size = 1; return true; }
    }
    error(loc, "semantic \"" + sem + "\" cannot be an output of a " +
                   (opt_.stage == Stage::Vertex ? "vertex" : "fragment") + " program");
    return false;
}

namespace {
// Arrays and matrices take consecutive semantics: float3x3 : TEXCOORD1 uses
// TEXCOORD1..3, one element or row each. A semantic without a number starts at 0.
struct SemanticRun {
    // count is the array size or the matrix row count, and part is the element type or one row as
    // a vector. float3x3 : TEXCOORD1 yields base TEXCOORD, index 1, count 3 and part float3.
    SemanticRun(const Type& t, const std::string& sem)
        : base(sem), count(t.isArray() ? t.arraySize : t.rows),
          part(t.isArray() ? t.element() : Type::vector(t.base, t.cols)) {
        // A semantic without trailing digits, or made only of digits, keeps its whole text as the
        // base and index 0.
        size_t d = sem.find_last_not_of("0123456789");
        if (d != std::string::npos && d + 1 < sem.size()) {
            index = std::atoi(sem.c_str() + d + 1);
            base = sem.substr(0, d + 1);
        }
    }
    // Allows at most eight parts, each a scalar or a vector, so arrays of matrices, structs or
    // arrays are refused, as are runs longer than eight.
    bool supported() const { return count <= 8 && (part.isScalar() || part.isVector()); }
    // k counts from the first index: semantic(2) for TEXCOORD1 is TEXCOORD3.
    std::string semantic(int k) const { return base + std::to_string(index + k); }

    std::string base;
    int index = 0;
    int count;
    Type part;
};

// Reads a built-in of `size` components as type t (pads with 0, and 1 for w).
std::string adaptIn(const std::string& src, int size, const Type& t) {
    // The target has n components against the built-in's size. When the target has fewer, they are
    // taken by a swizzle; when it has more, the extra slots are padded with 0.0, and w with 1.0.
    // So gl_Normal (3) read as float4 becomes vec4(gl_Normal, 1.0), and read as float2 it becomes
    // gl_Normal.xy. Int and bool targets then get a constructor.
    int n = t.shape == Shape::Scalar ? 1 : t.cols;
    std::string s;
    if (n == size) {
        s = src;
    } else if (n < size) {
        s = src + "." + swizzleOf(n);
    } else {
        s = "vec" + std::to_string(n) + "(" + src;
        for (int i = size; i < n; ++i) s += i == 3 ? ", 1.0" : ", 0.0";
        s += ")";
    }
    if (t.base == Base::Int || t.base == Base::Bool) s = GlslWriter::typeName(t) + "(" + s + ")";
    return s;
}
// The reverse of adaptIn. Int and bool values first become float, then are cut or padded to the
// built-in's size, so a float4 stored to gl_FogFragCoord (size 1) is written as (v).x.
std::string adaptOut(const std::string& src, const Type& t, int size) {
    int n = t.shape == Shape::Scalar ? 1 : t.cols;
    std::string s = src;
    if (t.base == Base::Int || t.base == Base::Bool) s = GlslWriter::typeName(Type::vector(Base::Float, n)) + "(" + s + ")";
    if (n == size) return s;
    if (n > size) return "(" + s + ")." + swizzleOf(size);
    std::string out = "vec" + std::to_string(size) + "(" + s;
    for (int i = n; i < size; ++i) out += i == 3 ? ", 1.0" : ", 0.0";
    return out + ")";
}
}  // namespace

// Walks one entry input down to scalars and vectors. Struct members use their own semantics,
// arrays and matrices take one consecutive semantic per element or row, and each leaf is bound
// with bindInput and copied in main as "target = built-in;". Each struct member and each leaf adds
// a ParamInfo to info; struct and array nodes get their parts as children, and a non-struct member
// takes its first leaf's GLSL name.
void GlslWriter::readVarying(const std::string& target, const Type& t, const std::string& semantic, SourceLoc loc,
                             const std::string& cgPath, std::vector<ParamInfo>& info, CompileResult& result) {
    if (t.isStruct()) {
        for (const VarPtr& m : t.st->members) {
            std::string sem = m->semantic.empty() ? std::string() : m->semantic;
            ParamInfo child;
            child.name = m->name;
            child.path = cgPath + "." + m->name;
            child.type = m->type;
            child.semantic = sem;
            child.referenced = true;
            std::vector<ParamInfo> grand;
            // A sampler cannot come from a vertex or fragment input, so such members are reported
            // and skipped.
            if (m->type.isSampler() || (m->type.isArray() && m->type.base >= Base::Sampler && m->type.base <= Base::SamplerRect)) {
                error(m->loc, "samplers in varying structs are not supported");
                continue;
            }
            readVarying(target + "." + m->glslName, m->type, sem, m->loc, child.path, grand, result);
            if (m->type.isStruct())
                child.children = std::move(grand);
            else if (!grand.empty())
                child.glslName = grand[0].glslName;
            info.push_back(std::move(child));
        }
        return;
    }
    ParamInfo p;
    p.name = cgPath;
    p.path = cgPath;
    p.type = t;
    p.semantic = semantic;
    // A node without a semantic is reported and left out of info.
    if (semantic.empty()) {
        error(loc, "varying \"" + cgPath + "\" has no semantic");
        return;
    }
    if (t.isArray() || t.isMatrix()) {
        SemanticRun run(t, semantic);
        if (!run.supported()) {
            error(loc, "varying \"" + cgPath + "\" of type \"" + t.name() + "\" is not supported");
            return;
        }
        std::vector<ParamInfo> parts;
        for (int k = 0; k < run.count; ++k)
            readVarying(target + "[" + std::to_string(k) + "]", run.part, run.semantic(k), loc,
                        cgPath + "[" + std::to_string(k) + "]", parts, result);
        // A matrix reports only its first row's built-in and keeps no rows as children; an array
        // keeps its elements.
        if (!parts.empty()) p.glslName = parts[0].glslName;
        p.referenced = true;
        if (t.isArray()) p.children = std::move(parts);
        info.push_back(std::move(p));
        return;
    }
    if (!t.isScalar() && !t.isVector()) {
        error(loc, "varying \"" + cgPath + "\" of type \"" + t.name() + "\" is not supported");
        return;
    }
    Binding b;
    if (!bindInput(semantic, b, loc, result)) return;
    p.glslName = b.glsl;
    p.referenced = true;
    // Copies are appended to mainBody_ as parameters are visited, so all inputs are read in
    // parameter and member order before the entry call.
    mainBody_ << "    " << target << " = " << adaptIn(b.glsl, b.size, t) << ";\n";
    info.push_back(std::move(p));
}

// Mirrors readVarying for outputs. Each leaf is bound with bindOutput, and main gets "built-in =
// source;" after the entry call. Every node is marked out, and also in for an inout parameter.
void GlslWriter::writeVarying(const std::string& source, const Type& t, const std::string& semantic, SourceLoc loc,
                              const std::string& cgPath, std::vector<ParamInfo>& info, bool isInOut) {
    if (t.isStruct()) {
        for (const VarPtr& m : t.st->members) {
            ParamInfo child;
            child.name = m->name;
            child.path = cgPath + "." + m->name;
            child.type = m->type;
            child.semantic = m->semantic;
            child.referenced = true;
            child.isOut = true;
            child.isIn = isInOut;
            std::vector<ParamInfo> grand;
            writeVarying(source + "." + m->glslName, m->type, m->semantic, m->loc, child.path, grand, isInOut);
            if (m->type.isStruct())
                child.children = std::move(grand);
            else if (!grand.empty())
                child.glslName = grand[0].glslName;
            info.push_back(std::move(child));
        }
        return;
    }
    if (semantic.empty()) {
        error(loc, "output \"" + cgPath + "\" has no semantic");
        return;
    }
    if (t.isArray() || t.isMatrix()) {
        SemanticRun run(t, semantic);
        if (!run.supported()) {
            error(loc, "output \"" + cgPath + "\" of type \"" + t.name() + "\" is not supported");
            return;
        }
        ParamInfo p;
        p.name = cgPath;
        p.path = cgPath;
        p.type = t;
        p.semantic = semantic;
        p.isOut = true;
        p.isIn = isInOut;
        p.referenced = true;
        std::vector<ParamInfo> parts;
        for (int k = 0; k < run.count; ++k)
            writeVarying(source + "[" + std::to_string(k) + "]", run.part, run.semantic(k), loc,
                         cgPath + "[" + std::to_string(k) + "]", parts, isInOut);
        if (!parts.empty()) p.glslName = parts[0].glslName;
        if (t.isArray()) p.children = std::move(parts);
        info.push_back(std::move(p));
        return;
    }
    if (!t.isScalar() && !t.isVector()) {
        error(loc, "output \"" + cgPath + "\" of type \"" + t.name() + "\" is not supported");
        return;
    }
    Binding b;
    if (!bindOutput(semantic, b, loc)) return;
    ParamInfo p;
    p.name = cgPath;
    p.path = cgPath;
    p.type = t;
    p.semantic = semantic;
    p.glslName = b.glsl;
    p.isOut = true;
    p.isIn = isInOut;
    p.referenced = true;
    mainBody_ << "    " << b.glsl << " = " << adaptOut(source, t, b.size) << ";\n";
    // A second built-in, such as the back colour, receives the same value.
    if (!b.also.empty()) mainBody_ << "    " << b.also << " = " << adaptOut(source, t, b.size) << ";\n";
    info.push_back(std::move(p));
}

// Folds a constant initializer into floats appended to out in component order. It handles
// literals, unary + and -, constructors and conversions; anything else gives false, and whatever
// was appended before the failure stays in out. Bools count as 1 and 0, and -float2(1, 2) gives
// -1, -2.
bool GlslWriter::evalConstant(const Expr& e, std::vector<float>& out) const {
    switch (e.kind) {
    case Expr::Literal: {
        double v = e.text == "true" ? 1.0 : e.text == "false" ? 0.0
                   : e.literalFloat ? std::strtod(e.text.c_str(), nullptr)
                                    : static_cast<double>(std::strtoll(e.text.c_str(), nullptr, 0));
        out.push_back(static_cast<float>(v));
        return true;
    }
    case Expr::Unary:
        if (e.text == "-" || e.text == "+") {
            // Unary minus negates only the entries its own operand appended, from start onward.
            size_t start = out.size();
            if (!evalConstant(*e.kids[0], out)) return false;
            if (e.text == "-")
                for (size_t i = start; i < out.size(); ++i) out[i] = -out[i];
            return true;
        }
        return false;
    case Expr::Construct:
        for (const ExprPtr& k : e.kids)
            if (!evalConstant(*k, out)) return false;
        return true;
    case Expr::Convert: {
        std::vector<float> v;
        if (!evalConstant(*e.kids[0], v)) return false;
        const Type& from = e.kids[0]->type;
        const Type& to = e.type;
        if (to.isArray() || to.isStruct() || from.isArray() || from.isStruct()) return false;
        // A scalar fills every component, so converting 2 to float3 gives 2, 2, 2. A vector keeps
        // its leading components, up to the target's size.
        if (from.shape == Shape::Scalar) {
            for (int i = 0; i < to.components(); ++i) out.push_back(v[0]);
            return true;
        }
        if (from.shape == Shape::Vector && to.shape != Shape::Matrix) {
            for (int i = 0; i < to.components() && i < static_cast<int>(v.size()); ++i) out.push_back(v[static_cast<size_t>(i)]);
            return true;
        }
        // A matrix keeps its upper-left block, reading the source row by row: float3x3 to float2x2
        // takes the values at positions 0, 1, 3 and 4.
        if (from.shape == Shape::Matrix && to.shape == Shape::Matrix) {
            for (int r = 0; r < to.rows; ++r)
                for (int c = 0; c < to.cols; ++c) out.push_back(v[static_cast<size_t>(r * from.cols + c)]);
            return true;
        }
        // Other shape changes need equal component counts and keep the order, as for float4 to
        // float2x2.
        if (static_cast<int>(v.size()) == to.components()) {
            out.insert(out.end(), v.begin(), v.end());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

ParamInfo GlslWriter::uniformInfo(const std::string& name, const std::string& glsl, const Type& t,
                                  const std::string& semantic, bool global, bool referenced) {
    // a node whose name is its path counts all it will make: the parameter, and each
    // element of a parameter that is an array
    auto admit = [this](const std::string& n, const std::string& path, const Type& nt) {
        return parameterBound_.take(path == n ? nodeCount(nt) : 0);
    };
    return uniformTree(name, name, glsl, t, semantic, global, referenced, admit);
}

// Builds main's body in two passes over the entry parameters. The first pass declares uniforms and
// copies inputs into the locals cg_in0, cg_in1 and so on, one per non-uniform parameter. The entry
// is then called with them in parameter order, and the second pass writes outputs back to
// built-ins. The first pass adds exactly one entryInfo entry per parameter, which the second pass
// relies on when it indexes with pi.
void GlslWriter::writeMain(FuncDecl& entry, CompileResult& result) {
    std::vector<ParamInfo> entryInfo;
    std::vector<std::string> args;
    std::ostringstream uniforms;
    int tmp = 0;
    for (VarPtr& p : entry.params) {
        const Type& t = p->type;
        // Samplers, and structs holding samplers, are treated as uniforms even without the uniform
        // keyword.
        bool isSamplerType = t.base >= Base::Sampler && t.base <= Base::SamplerRect;
        bool structHasSampler = t.base == Base::Struct && t.st->hasSampler;
        if (p->isUniform || isSamplerType || structHasSampler) {
            // An out uniform is reported but still handled as an input uniform.
            if (p->isOut) error(p->loc, "a uniform parameter cannot be an output");
            std::string state;
            // When the semantic names GL state, the uniform is not declared; its built-in
            // expression is passed straight in as the call argument.
            int bound = stateSemantic(p->semantic, t, state);
            if (bound < 0) error(p->loc, "\"" + p->semantic + "\" is no GL state of type \"" + t.name() + "\"");
            if (bound != 0) {
                ParamInfo info = uniformInfo(p->name, state, t, p->semantic, false, p->used);
                entryInfo.push_back(std::move(info));
                args.push_back(state);
                continue;
            }
            // Other uniforms get a unique stage-prefixed name and are declared either in a BUFFERn
            // block or as a plain uniform in uniforms, which is appended to body_ at the end for
            // write to take.
            std::string g = uniqueGlobal(uniformName(p->name));
            int buffer = bufferIndex(*p);
            int offset = -1;
            if (buffer >= 0) {
                // A bare declaration holding only the type and the GLSL name is all that
                // addToBuffer and declaration read.
                VarDecl member = VarDecl();
                member.type = t;
                member.glslName = g;
                offset = addToBuffer(member, buffer);
            } else {
                uniforms << "uniform " << typeName(t) << " " << g;
                if (t.isArray()) uniforms << "[" << t.arraySize << "]";
                uniforms << ";\n";
            }
            ParamInfo info = uniformInfo(p->name, g, t, p->semantic, false, p->used);
            // A constant initializer is folded into the reported default value.
            if (p->init) evalConstant(*p->init, info.defaultValue);
            if (buffer >= 0) placeInBuffer(info, buffer, offset);
            entryInfo.push_back(std::move(info));
            args.push_back(g);
            continue;
        }
        // Inputs, outputs and inout parameters all get a local of their type declared in main;
        // only those marked in are filled from built-ins before the call.
        std::string local = "cg_in" + std::to_string(tmp++);
        mainBody_ << "    " << typeName(t) << " " << local;
        if (t.isArray()) mainBody_ << "[" << t.arraySize << "]";
        mainBody_ << ";\n";
        ParamInfo info;
        info.name = p->name;
        info.path = p->name;
        info.type = t;
        info.semantic = p->semantic;
        info.isIn = p->isIn;
        info.isOut = p->isOut;
        info.referenced = true;
        if (p->isIn) {
            std::vector<ParamInfo> sub;
            readVarying(local, t, p->semantic, p->loc, p->name, sub, result);
            if (t.isStruct()) info.children = std::move(sub);
            else if (!sub.empty()) info.glslName = sub[0].glslName;
        }
        entryInfo.push_back(std::move(info));
        args.push_back(local);
    }
    std::string call = entry.glslName + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
    call += ")";
    bool hasReturn = !entry.returnType.isVoid();
    if (hasReturn)
        mainBody_ << "    " << typeName(entry.returnType) << " cg_result = " << call << ";\n";
    else
        mainBody_ << "    " << call << ";\n";
    // outputs
    std::vector<ParamInfo> retInfo;
    if (hasReturn) {
        if (entry.returnType.isStruct() || !entry.returnSemantic.empty()) {
            // A returned struct is written out member by member under the path "return"; a plain
            // return value needs a semantic of its own.
            writeVarying("cg_result", entry.returnType, entry.returnSemantic, entry.loc, "return", retInfo, false);
        } else {
            error(entry.loc, "the entry function's return value has no semantic");
        }
    }
    // tmp restarts and counts the same non-uniform parameters as the first pass, so each output is
    // read from the local it was passed in. pi advances for every parameter to stay in step with
    // entryInfo.
    tmp = 0;
    size_t pi = 0;
    for (VarPtr& p : entry.params) {
        const Type& t = p->type;
        bool isUniformish = p->isUniform || (t.base >= Base::Sampler && t.base <= Base::SamplerRect) ||
                            (t.base == Base::Struct && t.st->hasSampler);
        if (isUniformish) {
            ++pi;
            continue;
        }
        std::string local = "cg_in" + std::to_string(tmp++);
        if (p->isOut && pi < entryInfo.size()) {
            std::vector<ParamInfo> sub;
            writeVarying(local, t, p->semantic, p->loc, p->name, sub, p->isIn);
            ParamInfo& info = entryInfo[pi];
            if (t.isStruct()) {
                // For an inout struct, the children from the input pass are kept; for an inout
                // leaf, the input's built-in name stays unless none was found.
                if (!p->isIn) info.children = std::move(sub);
            } else if (!sub.empty() && info.glslName.empty()) {
                info.glslName = sub[0].glslName;
            }
        }
        ++pi;
    }
    // Maps a clip depth ranging from 0 to w onto GL's -w to w: z = 0 becomes -w and z = w stays w.
    // It comes after the outputs are written, so it adjusts the final gl_Position.
    if (opt_.stage == Stage::Vertex && opt_.clipDepthZeroToW)
        mainBody_ << "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
    // Only a returned struct is listed in the parameters, as an output node named return with its
    // members as children; a non-struct return value produces no entry.
    if (hasReturn) {
        ParamInfo r;
        r.name = "return";
        r.path = "return";
        r.type = entry.returnType;
        r.semantic = entry.returnSemantic;
        r.isIn = false;
        r.isOut = true;
        r.referenced = true;
        // a returned struct's members are outputs an application walks like `out` ones
        if (entry.returnType.isStruct()) {
            r.children = std::move(retInfo);
            entryInfo.push_back(std::move(r));
        }
    }
    result.params = std::move(entryInfo);
    // Appends the entry's uniform declarations to body_, which write reads and clears right after
    // this call.
    body_ << uniforms.str();
}

// Produces the whole program and returns true only when diag_ counts no errors. Function bodies
// are written before the prologue, main and the global uniform entries, so referenced_, the
// helpers and the extension flags are complete when those need them.
bool GlslWriter::write(FuncDecl& entry, CompileResult& result) {
    assignNames(entry);
    // structs
    std::ostringstream structs;
    // Structs are declared in the unit's order.
    for (auto& s : unit_.structs) {
        structs << "struct " << s->glslName << " {\n";
        for (VarPtr& m : s->members) structs << "    " << declaration(*m) << ";\n";
        structs << "};\n";
    }
    // globals: uniforms are declared, statics and consts are set at the start of main
    std::ostringstream globals;
    std::ostringstream prologue;
    for (VarPtr& g : unit_.globals) {
        std::string state;
        int bound = g->isUniform ? stateSemantic(g->semantic, g->type, state) : 0;
        if (bound < 0) error(g->loc, "\"" + g->semantic + "\" is no GL state of type \"" + g->type.name() + "\"");
        // A state-bound global uniform is not declared. Its glslName is replaced by the built-in
        // expression, so every read in code written afterwards reads the built-in directly.
        if (bound != 0) {
            g->glslName = state;  // reads go straight to the built-in
            continue;
        }
        int buffer = g->isUniform ? bufferIndex(*g) : -1;
        if (buffer >= 0) {
            // Buffer uniforms go into their block, and the block index and offset are kept in
            // bufferOffsets_ for the parameter entry built later.
            bufferOffsets_[g.get()] = {buffer, addToBuffer(*g, buffer)};
            continue;
        }
        if (g->isUniform) {
            globals << "uniform " << declaration(*g);
            std::vector<float> values;
            // A plain uniform gets a GLSL initializer only when it is a non-array numeric type
            // whose initializer folds completely into exactly as many values as the type has
            // components.
            if (g->init && evalConstant(*g->init, values) && !g->type.isArray() && g->type.isNumeric() &&
                static_cast<int>(values.size()) == g->type.components()) {
                std::string s = typeName(g->type) + "(";
                for (size_t i = 0; i < values.size(); ++i) {
                    if (i) s += ", ";
                    // Int values go through a long long cast, which truncates; a bool prints true
                    // for any non-zero value.
                    if (g->type.base == Base::Int) s += std::to_string(static_cast<long long>(values[i]));
                    else if (g->type.base == Base::Bool) s += values[i] != 0.0f ? "true" : "false";
                    else s += floatText(values[i]);
                }
                globals << " = " << s << ")";
            }
            globals << ";\n";
        } else {
            // Non-uniform globals are declared without an initializer; their initial values are
            // assigned in main's prologue instead.
            globals << declaration(*g) << ";\n";
        }
    }
    // functions (bodies first into body_, so referenced globals are known)
    for (FuncPtr& f : unit_.funcs) {
        if (!f->body || !f->reachable) continue;
        // Prototypes of every written function come first, so bodies can call each other in any
        // order; this header text must match the one function() writes.
        body_ << typeName(f->returnType) << " " << f->glslName << "(";
        for (size_t i = 0; i < f->params.size(); ++i) {
            const VarDecl& p = *f->params[i];
            if (i) body_ << ", ";
            if (p.isOut) body_ << (p.isIn ? "inout " : "out ");
            body_ << declaration(p);
        }
        body_ << ");\n";
    }
    body_ << "\n";
    for (FuncPtr& f : unit_.funcs)
        if (f->body && f->reachable) function(*f);
    // The prototypes and bodies are taken out of body_, and body_ is cleared, so writeMain's
    // uniform declarations can be read from it separately.
    std::string functions = body_.str();
    body_.str("");
    // main: static/const globals first, then the entry call
    for (VarPtr& g : unit_.globals) {
        // Each non-uniform global with an initializer is assigned in main, in declaration order,
        // before any input is read.
        if (g->isUniform || !g->init) continue;
        prologue << "    " << g->glslName << " = " << expr(*g->init, true) << ";\n";
    }
    std::string prologueText = prologue.str();
    writeMain(entry, result);
    // entryUniforms holds the uniform declarations that writeMain appended to body_.
    std::string entryUniforms = body_.str();
    body_.str("");

    std::string mainText = mainBody_.str();
    // A colour the vertex program leaves unwritten is undefined in GLSL; the
    // fixed fragment stages then read opaque white diffuse and no specular,
    // what our Direct3D gives (and Wine's), so a program draws alike on every
    // back-end.
    if (opt_.stage == Stage::Vertex) {
        // Only main's body text is searched, and any mention of the name there counts as written.
        if (mainText.find("gl_FrontColor") == std::string::npos)
            prologueText += "    gl_FrontColor = vec4(1.0);\n    gl_BackColor = vec4(1.0);\n";
        if (mainText.find("gl_FrontSecondaryColor") == std::string::npos)
            prologueText += "    gl_FrontSecondaryColor = vec4(0.0);\n    gl_BackSecondaryColor = vec4(0.0);\n";
    }
    // fragment colour outputs: gl_FragColor alone, gl_FragData when several
    for (int i = 0; i < 4; ++i) {
        // Every placeholder is replaced, with the search resuming after the inserted text. The
        // parameter entries, at the top level and one level of children, get the same name so the
        // reported names match the shader.
        std::string key = "cg_frag_color" + std::to_string(i);
        std::string repl = fragDataUsed_ ? "gl_FragData[" + std::to_string(i) + "]" : std::string("gl_FragColor");
        for (size_t at = mainText.find(key); at != std::string::npos; at = mainText.find(key, at + repl.size()))
            mainText.replace(at, key.size(), repl);
        for (ParamInfo& p : result.params) {
            if (p.glslName == key) p.glslName = repl;
            for (ParamInfo& c : p.children)
                if (c.glslName == key) c.glslName = repl;
        }
    }

    // global uniforms in the parameter list
    for (VarPtr& g : unit_.globals) {
        // Global uniforms are listed after the entry parameters. Their referenced flag comes from
        // referenced_, which was filled while the function bodies and the prologue were written.
        if (!g->isUniform) continue;
        ParamInfo info = uniformInfo(g->name, g->glslName, g->type, g->semantic, true,
                                     referenced_.count(g.get()) != 0);
        if (g->init) evalConstant(*g->init, info.defaultValue);
        auto placed = bufferOffsets_.find(g.get());
        if (placed != bufferOffsets_.end()) placeInBuffer(info, placed->second.first, placed->second.second);
        result.params.push_back(std::move(info));
    }

    std::ostringstream out;
    // integer operators and texture arrays need GLSL 1.30; other programs stay 1.20
    std::string uniformText = structs.str() + globals.str() + entryUniforms + functions;
    // needsGlsl130, or any sampler-array type in the declarations or functions, selects #version
    // 130, where the texture-array lookups exist.
    bool glsl130 = unit_.needsGlsl130 || uniformText.find("sampler1DArray") != std::string::npos ||
                   uniformText.find("sampler2DArray") != std::string::npos;
    out << (glsl130 ? "#version 130\n" : "#version 120\n");
    if (needRect_) out << "#extension GL_ARB_texture_rectangle : enable\n";
    if (needLod_) out << "#extension GL_ARB_shader_texture_lod : enable\n";
    // Any buffer uniform needs the uniform-buffer extension. Blocks are named per stage,
    // vs_bufferN or fs_bufferN, so the two linked stages keep theirs apart.
    if (!blocks_.empty()) out << "#extension GL_ARB_uniform_buffer_object : enable\n";
    out << "// " << (opt_.stage == Stage::Vertex ? "vertex" : "fragment") << " program, entry "
        << entry.name << "\n";
    out << structs.str();
    // Each generic attribute recorded by bindInput is declared once as vec4 and read through
    // adaptIn like any other built-in.
    for (const AttributeBinding& a : result.attributes) out << "attribute vec4 " << a.name << ";\n";
    out << globals.str() << entryUniforms;
    for (const auto& [index, members] : blocks_)
        out << "layout(std140) uniform " << (opt_.stage == Stage::Vertex ? "vs_buffer" : "fs_buffer") << index
            << " {\n" << members << "};\n";
    // Helpers come after all types and uniforms and before the functions that call them, in
    // first-request order.
    for (const std::string& k : helperOrder_) out << helpers_[k] << "\n";
    out << "\n" << functions;
    // main first runs the global initializers and default colours, then the input copies, the
    // entry call and the output writes.
    out << "void main() {\n" << prologueText << mainText << "}\n";
    result.glsl = out.str();
    return diag_.errorCount() == 0;
}

}}  // namespace vorn::cg

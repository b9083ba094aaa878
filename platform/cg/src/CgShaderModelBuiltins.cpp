// The shader-model writer's standard-library calls: math and geometric functions, mul, texture lookups.
#include "CgShaderModelWriter.h"

#include "CgBuiltins.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vorn { namespace cg {

using Value = ShaderArithmetic::Value;

// ---- built-in functions ----

Value ShaderModelWriter::mulBuiltin(const Value& a, const Type& at, const Value& b, const Type& bt) {
    if (at.isMatrix() && !bt.isMatrix()) {  // M v: one dot per row
        Value r;
        for (int i = 0; i < at.rows; ++i) {
            Value d = dot(slice(a, i * at.cols, at.cols), slice(b, 0, at.cols));
            r.push_back(d[0]);
        }
        // rows written one component each into one register
        if (!allConst(r)) {
            bool separate = true;
            for (const Comp& c : r) separate = separate && c.kind == Comp::Reg && c.type == kVirtualTemp && c.comp == 0;
            if (separate && r.size() > 1) {
                // retarget the dot products into components of one temporary
                int t = code_.newTemp();
                std::vector<Instruction>& code = code_.instructions();
                for (size_t i = 0; i < r.size(); ++i)
                    for (size_t k = code.size(); k-- > 0;)
                        if (code[k].hasDst && code[k].dst.type == kVirtualTemp && code[k].dst.index == r[i].index) {
                            bool onlyHere = true;
                            for (size_t m = k + 1; m < code.size(); ++m)
                                for (const SrcOperand& s : code[m].src)
                                    onlyHere = onlyHere && !(s.type == kVirtualTemp && s.index == r[i].index);
                            if (onlyHere && code[k].dst.mask == 1 &&
                                (code[k].opcode == D3DSIO_DP3 || code[k].opcode == D3DSIO_DP4)) {
                                code[k].dst.index = t;
                                code[k].dst.mask = 1 << i;
                                r[i].index = t;
                                r[i].comp = static_cast<uint8_t>(i);
                            }
                            break;
                        }
            }
        }
        return r;
    }
    if (!at.isMatrix() && bt.isMatrix()) {  // v M: rows scaled and summed
        Value r = mul(slice(b, 0, bt.cols), slice(a, 0, 1));
        for (int i = 1; i < bt.rows; ++i) r = mad(slice(b, i * bt.cols, bt.cols), slice(a, i, 1), r);
        return r;
    }
    if (at.isMatrix() && bt.isMatrix()) {  // row i of the product: a's row i times b
        Value r;
        for (int i = 0; i < at.rows; ++i) {
            Value row = mul(slice(b, 0, bt.cols), slice(a, i * at.cols, 1));
            for (int k = 1; k < at.cols; ++k)
                row = mad(slice(b, k * bt.cols, bt.cols), slice(a, i * at.cols + k, 1), row);
            r.insert(r.end(), row.begin(), row.end());
        }
        return r;
    }
    return dot(a, b);
}

Value ShaderModelWriter::evalBuiltin(const Expr& e) {
    const BuiltinInfo& info = builtinInfo(e.builtin);
    std::string name = info.name;
    if (info.kind == BuiltinKind::Texture) return evalTexture(e, name);
    std::vector<Value> a;
    for (const ExprPtr& k : e.kids) a.push_back(eval(*k));
    auto arg = [&](size_t i) -> const Value& { return a[i]; };
    int n = std::max(1, flatSize(e.type));
    switch (info.kind) {
    case BuiltinKind::Componentwise: {
        if (name == "abs") return abs(arg(0));
        if (name == "saturate") return saturate(arg(0));
        if (name == "clamp") return vmin(vmax(arg(0), arg(1)), arg(2));
        if (name == "min") return vmin(arg(0), arg(1));
        if (name == "max") return vmax(arg(0), arg(1));
        if (name == "lerp") return lerp(arg(0), arg(1), arg(2));
        if (name == "frac") return frac(arg(0));
        if (name == "floor") return floor(arg(0));
        if (name == "ceil") return neg(floor(neg(arg(0))));
        if (name == "round") return floor(add(arg(0), konst(0.5f, 1)));
        if (name == "trunc") return trunc(arg(0));
        if (name == "sign") return sign(arg(0));
        if (name == "exp2") return exp2(arg(0));
        if (name == "exp") return exp2(mul(arg(0), konst(1.44269504f, 1)));
        if (name == "log2") return log2(arg(0));
        if (name == "log") return mul(log2(arg(0)), konst(0.693147181f, 1));
        if (name == "log10") return mul(log2(arg(0)), konst(0.301029996f, 1));
        if (name == "pow") return pow(arg(0), arg(1));
        if (name == "sqrt") return sqrt(arg(0));
        if (name == "rsqrt") return rsq(arg(0));
        if (name == "step") return greaterEq(arg(1), arg(0));
        if (name == "smoothstep") {
            Value t = saturate(mul(sub(arg(2), arg(0)), rcp(sub(arg(1), arg(0)))));
            return mul(mul(t, t), sub(konst(3, 1), mul(t, konst(2, 1))));
        }
        if (name == "fmod") {
            Value q = trunc(mul(arg(0), rcp(arg(1))));
            return sub(arg(0), mul(arg(1), q));
        }
        if (name == "sin") return sinCos(arg(0), true);
        if (name == "cos") return sinCos(arg(0), false);
        if (name == "tan") return mul(sinCos(arg(0), true), rcp(sinCos(arg(0), false)));
        if (name == "degrees") return mul(arg(0), konst(57.2957795f, 1));
        if (name == "radians") return mul(arg(0), konst(0.0174532925f, 1));
        if (name == "ldexp") return mul(arg(0), exp2(arg(1)));
        if (name == "atan") return atanOf(arg(0));
        if (name == "asin") return asinOf(arg(0), false);
        if (name == "acos") return asinOf(arg(0), true);
        if (name == "atan2") {
            // atan(y/x), moved to the right quadrant
            Value y = arg(0), x = arg(1);
            Value t = atanOf(mul(y, rcp(x)));
            Value back = less(x, konst(0, 1));
            Value shift = select(less(y, konst(0, 1)), konst(-kPi, 1), konst(kPi, 1));
            return add(t, mul(back, shift));
        }
        if (name == "sinh" || name == "cosh" || name == "tanh") {
            Value p = exp2(mul(arg(0), konst(1.44269504f, 1)));
            Value m = exp2(mul(arg(0), konst(-1.44269504f, 1)));
            if (name == "sinh") return mul(sub(p, m), konst(0.5f, 1));
            if (name == "cosh") return mul(add(p, m), konst(0.5f, 1));
            return mul(sub(p, m), rcp(add(p, m)));
        }
        break;
    }
    case BuiltinKind::Geometric:
        if (name == "dot") return dot(arg(0), arg(1));
        if (name == "length") return sqrt(dot(arg(0), arg(0)));
        if (name == "distance") {
            Value d = sub(arg(0), arg(1));
            return sqrt(dot(d, d));
        }
        if (name == "normalize") return normalize(arg(0));
        if (name == "cross") return cross(arg(0), arg(1));
        if (name == "reflect") return sub(arg(0), mul(mul(dot(arg(1), arg(0)), konst(2, 1)), arg(1)));
        if (name == "faceforward")
            return select(less(dot(arg(2), arg(1)), konst(0, 1)), arg(0), neg(arg(0)));
        if (name == "refract") {
            const Value &i = arg(0), &nn = arg(1), &eta = arg(2);
            Value c = dot(nn, i);
            Value k = sub(konst(1, 1), mul(mul(eta, eta), sub(konst(1, 1), mul(c, c))));
            Value r = sub(mul(eta, i), mul(mad(eta, c, sqrt(k)), nn));
            return select(less(k, konst(0, 1)), konst(0, n), r);
        }
        break;
    case BuiltinKind::Reduce: {
        Value b = e.kids[0]->type.base == Base::Bool ? arg(0) : toBool(arg(0));
        Value r = slice(b, 0, 1);
        for (size_t i = 1; i < b.size(); ++i)
            r = name == "all" ? mul(r, slice(b, static_cast<int>(i), 1)) : vmax(r, slice(b, static_cast<int>(i), 1));
        return r;
    }
    case BuiltinKind::Mul:
        return mulBuiltin(arg(0), e.kids[0]->type, arg(1), e.kids[1]->type);
    case BuiltinKind::Transpose: {
        const Type& t = e.kids[0]->type;
        Value r;
        for (int j = 0; j < t.cols; ++j)
            for (int i = 0; i < t.rows; ++i) r.push_back(arg(0)[static_cast<size_t>(i * t.cols + j)]);
        return r;
    }
    case BuiltinKind::Determinant: {
        const Type& t = e.kids[0]->type;
        const Value& m = arg(0);
        auto at = [&](int i, int j) { return Value{m[static_cast<size_t>(i * t.cols + j)]}; };
        if (t.rows == 1) return at(0, 0);
        if (t.rows == 2) return sub(mul(at(0, 0), at(1, 1)), mul(at(0, 1), at(1, 0)));
        if (t.rows == 3) {
            Value r0 = {m[0], m[1], m[2]}, r1 = {m[3], m[4], m[5]}, r2 = {m[6], m[7], m[8]};
            return dot(r0, cross(r1, r2));
        }
        // 4x4: expansion along the first row
        Value det = konst(0, 1);
        for (int c = 0; c < 4; ++c) {
            int cols[3], k = 0;
            for (int j = 0; j < 4; ++j)
                if (j != c) cols[k++] = j;
            Value r1 = {m[static_cast<size_t>(4 + cols[0])], m[static_cast<size_t>(4 + cols[1])], m[static_cast<size_t>(4 + cols[2])]};
            Value r2 = {m[static_cast<size_t>(8 + cols[0])], m[static_cast<size_t>(8 + cols[1])], m[static_cast<size_t>(8 + cols[2])]};
            Value r3 = {m[static_cast<size_t>(12 + cols[0])], m[static_cast<size_t>(12 + cols[1])], m[static_cast<size_t>(12 + cols[2])]};
            Value minor = dot(r1, cross(r2, r3));
            Value term = mul(at(0, c), minor);
            det = c % 2 ? sub(det, term) : add(det, term);
        }
        return det;
    }
    case BuiltinKind::Lit: {
        const Value &nl = arg(0), &nh = arg(1), &m = arg(2);
        if (profile_.vertex) {
            Value src = {nl[0], nh[0], konst(0), m[0]};
            return op(D3DSIO_LIT, 4, {src});
        }
        Value diffuse = vmax(nl, konst(0, 1));
        Value lit = mul(less(konst(0, 1), nl), greaterEq(nh, konst(0, 1)));
        Value spec = mul(lit, pow(vmax(nh, konst(0, 1)), m));
        return {konst(1), diffuse[0], spec[0], konst(1)};
    }
    case BuiltinKind::Modf: {
        Value ip = trunc(arg(0));
        VarDecl* var = nullptr;
        std::vector<int> at;
        if (lvalue(*e.kids[1], var, at)) store(var, at, ip);
        return sub(arg(0), ip);
    }
    case BuiltinKind::Sincos: {
        Value s = sinCos(arg(0), true), c = sinCos(arg(0), false);
        VarDecl* var = nullptr;
        std::vector<int> at;
        if (lvalue(*e.kids[1], var, at)) store(var, at, s);
        if (lvalue(*e.kids[2], var, at)) store(var, at, c);
        return {};
    }
    case BuiltinKind::Clip:
        kill(arg(0));
        return {};
    case BuiltinKind::IsTest: {
        Value x = arg(0);
        Value finite = less(abs(x), konst(3.4e38f, 1));
        if (name == "isfinite") return finite;
        if (name == "isinf") return notOf(vmax(finite, notOf(equal(x, x))));
        return notOf(equal(x, x));
    }
    case BuiltinKind::Derivative: {
        if (profile_.vertex || !profile_.sm3())
            return unsupported(e.loc, "\"" + name + "\" needs the ps_3_0 profile"), konst(0, n);
        if (name == "fwidth")
            return add(abs(componentwise(D3DSIO_DSX, {arg(0)}, nullptr)), abs(componentwise(D3DSIO_DSY, {arg(0)}, nullptr)));
        return componentwise(name == "ddx" ? D3DSIO_DSX : D3DSIO_DSY, {arg(0)}, nullptr);
    }
    case BuiltinKind::Texture:
        break;
    }
    unsupported(e.loc, "\"" + name + "\" is not supported");
    return konst(0, n);
}

Value ShaderModelWriter::evalTexture(const Expr& e, const std::string& name) {
    Value s = eval(*e.kids[0]);
    Value c = eval(*e.kids[1]);
    std::string rest = name.substr(3);
    std::string family, variant;
    for (const char* f : {"1D", "2D", "3D", "CUBE", "RECT", "1DARRAY", "2DARRAY"})
        if (rest.compare(0, std::strlen(f), f) == 0) family = f;
    variant = rest.substr(family.size());
    if (family == "RECT" || family == "1DARRAY" || family == "2DARRAY")
        return unsupported(e.loc, "\"" + name + "\": Direct3D has no " + family + " textures"), konst(0, 4);
    if (s.empty() || s[0].kind != Comp::Sampler)
        return unsupported(e.loc, "\"" + name + "\" needs a uniform sampler"), konst(0, 4);
    int stage = s[0].index;
    uint32_t control = 0;
    int opcode = D3DSIO_TEX;
    int dims = family == "1D" ? 1 : family == "2D" ? 2 : 3;
    Value coords = slice(c, 0, std::min<int>(static_cast<int>(c.size()), 4));
    if (variant.empty() || variant == "lod" || variant == "bias") {
        // a plain lookup ignores what follows its coordinates: keep the register whole
        int used = variant.empty() ? dims : 3;
        coords = slice(c, 0, std::min<int>(static_cast<int>(c.size()), used));
        bool one = true;
        for (const Comp& k : coords) one = one && k.kind == Comp::Reg && k.type == coords[0].type && k.index == coords[0].index && k.neg == coords[0].neg;
        if (variant != "") coords.push_back(c.size() >= 4 ? c[3] : konst(0));
        // padding may only read what was written (validators check)
        int known = 0xF;
        if (one && coords[0].type == kVirtualTemp) known = written_[coords[0].index];
        if (one && coords[0].kind == Comp::Reg && coords[0].type == D3DSPR_CONST) known = 0;
        while (coords.size() < 4) {
            Comp k = one ? coords[0] : konst(0);
            if (one) k.comp = static_cast<uint8_t>(coords.size());
            if (one && !(known >> coords.size() & 1)) k = konst(0);
            coords.push_back(k);
        }
    }
    std::vector<Value> extra;
    if (e.kids.size() == 4) {
        if (profile_.vertex || !profile_.sm3())
            return unsupported(e.loc, "lookups with derivatives need the ps_3_0 profile"), konst(0, 4);
        opcode = D3DSIO_TEXLDD;
        extra.push_back(broadcast(eval(*e.kids[2]), 4));
        extra.push_back(broadcast(eval(*e.kids[3]), 4));
    }
    if (variant == "proj") {
        if (family == "CUBE") return unsupported(e.loc, "projective cube lookups are not supported"), konst(0, 4);
        // the divisor is the last coordinate given
        if (c.size() < 4) {
            Value q = slice(c, 0, dims);
            while (static_cast<int>(q.size()) < 3) q.push_back(konst(0));
            q.push_back(c.back());
            coords = q;
        }
        control = D3DSI_TEXLD_PROJECT;
    } else if (variant == "bias") {
        if (profile_.vertex) return unsupported(e.loc, "\"" + name + "\" is only available in fragment programs"), konst(0, 4);
        control = D3DSI_TEXLD_BIAS;
    } else if (variant == "lod") {
        if (!profile_.sm3()) return unsupported(e.loc, "\"" + name + "\" needs a shader model 3 profile"), konst(0, 4);
        opcode = D3DSIO_TEXLDL;
    }
    if (profile_.vertex) {
        if (!profile_.sm3()) return unsupported(e.loc, "vertex programs cannot read textures"), konst(0, 4);
        if (opcode != D3DSIO_TEXLDL) {  // the top level of detail
            coords = slice(c, 0, dims);
            while (coords.size() < 3) coords.push_back(konst(0));
            coords.push_back(konst(0));
            opcode = D3DSIO_TEXLDL;
        }
    }
    if (profile_.pixel1()) {
        // tex tN: stage N samples with texture coordinate set N, as they arrive
        bool direct = variant.empty() && !c.empty();
        for (size_t i = 0; direct && i < c.size(); ++i)
            direct = c[i].kind == Comp::Reg && c[i].type == D3DSPR_TEXTURE && c[i].index == stage && !c[i].neg &&
                     c[i].comp == i;
        if (!direct || !texDone_.insert(stage).second)
            return unsupported(e.loc, "texture lookups read texture coordinate set N with sampler N, once each"), konst(0, 4);
        Instruction in;
        in.opcode = D3DSIO_TEX;
        in.dst.type = D3DSPR_TEXTURE;
        in.dst.index = stage;
        code_.instructions().push_back(in);
        int want = flatSize(e.type);
        Value r;
        for (int i = 0; i < (want > 0 ? want : 4); ++i) {
            Comp k;
            k.kind = Comp::Reg;
            k.type = D3DSPR_TEXTURE;
            k.index = stage;
            k.comp = static_cast<uint8_t>(i);
            r.push_back(k);
        }
        return r;
    }
    while (coords.size() < 4) coords.push_back(konst(0));
    SrcOperand co = operand(coords, 4);
    // shader model 2 reads coordinates as they are: no swizzle, no modifier, no constant
    bool plain = co.swizzle == std::array<uint8_t, 4>{{0, 1, 2, 3}} && co.modifier == 0 &&
                 (co.type == kVirtualTemp || co.type == D3DSPR_TEXTURE || co.type == D3DSPR_TEMP);
    if (!profile_.sm3() && !plain) {
        int t = code_.newTemp();
        DstOperand d;
        d.type = kVirtualTemp;
        d.index = t;
        emit(D3DSIO_MOV, d, {co});
        co = SrcOperand();
        co.type = kVirtualTemp;
        co.index = t;
    }
    SrcOperand so;
    so.type = D3DSPR_SAMPLER;
    so.index = stage;
    std::vector<SrcOperand> src = {co, so};
    for (const Value& x : extra) src.push_back(operand(x, 4));
    DstOperand d;
    d.type = kVirtualTemp;
    d.index = code_.newTemp();
    Instruction in;
    in.opcode = opcode;
    in.control = control;
    in.dst = d;
    in.src = src;
    code_.instructions().push_back(in);
    written_[d.index] = 0xF;
    ++budget_;
    int want = flatSize(e.type);
    return slice(result(d.index, 4), 0, want > 0 ? want : 4);
}

}}  // namespace vorn::cg

// The shader-model writer's expressions: operators, assignments, members, indexing, conversions, calls.
#include "CgShaderModelWriter.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vorn { namespace cg {

using Value = ShaderArithmetic::Value;

namespace {

float literalValue(const Expr& e) {
    if (e.text == "true") return 1;
    if (e.text == "false") return 0;
    if (e.literalFloat) return static_cast<float>(std::strtod(e.text.c_str(), nullptr));
    return static_cast<float>(std::strtoull(e.text.c_str(), nullptr, 0));
}

}  // namespace

// ---- expressions ----

bool ShaderModelWriter::lvalue(const Expr& e, VarDecl*& var, std::vector<int>& at) {
    switch (e.kind) {
    case Expr::Ident:
        if (!e.var) return false;
        var = e.var;
        at.clear();
        for (int i = 0; i < flatSize(e.var->type); ++i) at.push_back(i);
        return true;
    case Expr::Member: {
        if (!lvalue(*e.kids[0], var, at)) return false;
        const Type& bt = e.kids[0]->type;
        std::vector<int> sub;
        if (e.member == MemberKind::Field) {
            int off = fieldOffset(*bt.st, e.fieldIndex);
            int n = flatSize(bt.st->members[static_cast<size_t>(e.fieldIndex)]->type);
            for (int i = 0; i < n; ++i) sub.push_back(at[static_cast<size_t>(off + i)]);
        } else if (e.member == MemberKind::MatrixSwizzle) {
            for (int rc : e.comps) sub.push_back(at[static_cast<size_t>(rc / 4 * bt.cols + rc % 4)]);
        } else {
            for (int c : e.comps) sub.push_back(at[static_cast<size_t>(bt.shape == Shape::Scalar ? 0 : c)]);
        }
        at = sub;
        return true;
    }
    case Expr::Index: {
        if (!lvalue(*e.kids[0], var, at)) return false;
        Value ix = eval(*e.kids[1]);
        if (ix.empty() || ix[0].kind != Comp::Const) {
            error(e.loc, std::string(profile_.name) + ": writing through an index not known at compile time is not supported");
            return false;
        }
        const Type& bt = e.kids[0]->type;
        int n = flatSize(e.type);
        int count = bt.isArray() ? bt.arraySize : bt.isMatrix() ? bt.rows : bt.size();
        int i = static_cast<int>(ix[0].value);
        if (i < 0 || i >= count) {
            error(e.loc, "index " + std::to_string(i) + " is out of bounds");
            return false;
        }
        std::vector<int> sub(at.begin() + i * n, at.begin() + (i + 1) * n);
        at = sub;
        return true;
    }
    default:
        error(e.loc, "this expression cannot be assigned to");
        return false;
    }
}

void ShaderModelWriter::store(VarDecl* var, const std::vector<int>& at, const Value& v) {
    Value& target = varValue(var);
    Value src = broadcast(v, static_cast<int>(at.size()));
    for (size_t i = 0; i < at.size() && i < src.size(); ++i) target[static_cast<size_t>(at[i])] = src[i];
}

Value ShaderModelWriter::convert(const Value& v, const Type& from, const Type& to) {
    if (to.isArray() || to.base == Base::Struct || from.isArray() || from.base == Base::Struct) return v;
    Value r;
    int n = to.components();
    if (from.shape == Shape::Scalar) {
        r = konst(0, n);
        for (Comp& c : r) c = v.empty() ? konst(0) : v[0];
    } else if (from.shape == Shape::Matrix && to.shape == Shape::Matrix) {
        for (int i = 0; i < to.rows; ++i)
            for (int j = 0; j < to.cols; ++j) r.push_back(v[static_cast<size_t>(i * from.cols + j)]);
    } else {
        r = slice(v, 0, n);
    }
    bool fromFloat = from.isFloatLike();
    if (to.base == Base::Bool && from.base != Base::Bool) r = toBool(r);
    else if (to.base == Base::Int && fromFloat) r = trunc(r);
    return r;
}

Value ShaderModelWriter::eval(const Expr& e) {
    if (stopped_) return konst(0, std::max(1, flatSize(e.type)));
    switch (e.kind) {
    case Expr::Literal:
        return {konst(literalValue(e))};
    case Expr::Ident: {
        if (!e.var) {
            error(e.loc, std::string(profile_.name) + ": \"" + e.text +
                             "\" is OpenGL state, which Direct3D programs cannot read; pass it as a uniform parameter");
            return konst(0, std::max(1, flatSize(e.type)));
        }
        auto u = uniforms_.find(e.var);
        if (u != uniforms_.end()) return u->second;
        return varValue(e.var);
    }
    case Expr::Binary:
        return evalBinary(e);
    case Expr::Unary: {
        const std::string& o = e.text;
        if (o == "++" || o == "--") {
            VarDecl* var = nullptr;
            std::vector<int> at;
            Value old = eval(*e.kids[0]);
            Value nv = add(old, konst(o == "++" ? 1.0f : -1.0f, 1));
            if (lvalue(*e.kids[0], var, at)) store(var, at, nv);
            return nv;
        }
        Value x = eval(*e.kids[0]);
        if (o == "-") return neg(x);
        if (o == "!") return notOf(x);
        if (o == "~") {
            error(e.loc, std::string(profile_.name) + ": bitwise operators are not supported");
            return x;
        }
        return x;
    }
    case Expr::Postfix: {
        VarDecl* var = nullptr;
        std::vector<int> at;
        Value old = eval(*e.kids[0]);
        Value nv = add(old, konst(e.text == "++" ? 1.0f : -1.0f, 1));
        if (lvalue(*e.kids[0], var, at)) store(var, at, nv);
        return old;
    }
    case Expr::Assign:
        return evalAssign(e);
    case Expr::Ternary: {
        Value c = eval(*e.kids[0]);
        if (c.size() == 1 && c[0].kind == Comp::Const) return eval(*e.kids[c[0].value != 0 ? 1 : 2]);
        Value a = eval(*e.kids[1]);
        Value b = eval(*e.kids[2]);
        return select(c, a, b);
    }
    case Expr::Call:
        return evalCall(e);
    case Expr::Construct: {
        Value r;
        for (const ExprPtr& k : e.kids) {
            Value kv = eval(*k);
            r.insert(r.end(), kv.begin(), kv.end());
        }
        int n = flatSize(e.type);
        if (static_cast<int>(r.size()) == 1 && n > 1) return broadcast(r, n);
        return r;
    }
    case Expr::Cast:
    case Expr::Convert:
        return convert(eval(*e.kids[0]), e.kids[0]->type, e.type);
    case Expr::Member:
        return evalMember(e);
    case Expr::Index:
        return evalIndex(e);
    case Expr::Comma: {
        Value r;
        for (const ExprPtr& k : e.kids) r = eval(*k);
        return r;
    }
    case Expr::InitList:
        break;
    }
    error(e.loc, "unsupported expression");
    return konst(0, 1);
}

Value ShaderModelWriter::evalMember(const Expr& e) {
    Value b = eval(*e.kids[0]);
    const Type& bt = e.kids[0]->type;
    if (e.member == MemberKind::Field) {
        int off = fieldOffset(*bt.st, e.fieldIndex);
        return slice(b, off, flatSize(bt.st->members[static_cast<size_t>(e.fieldIndex)]->type));
    }
    Value r;
    if (e.member == MemberKind::MatrixSwizzle) {
        for (int rc : e.comps) r.push_back(b[static_cast<size_t>(rc / 4 * bt.cols + rc % 4)]);
        return r;
    }
    for (int c : e.comps) r.push_back(b[static_cast<size_t>(bt.shape == Shape::Scalar ? 0 : c)]);
    return r;
}

Value ShaderModelWriter::evalIndex(const Expr& e) {
    Value b = eval(*e.kids[0]);
    Value ix = eval(*e.kids[1]);
    const Type& bt = e.kids[0]->type;
    int n = flatSize(e.type);
    int count = bt.isArray() ? bt.arraySize : bt.isMatrix() ? bt.rows : bt.size();
    if (!ix.empty() && ix[0].kind == Comp::Const) {
        int i = static_cast<int>(ix[0].value);
        if (i < 0 || i >= count) {
            error(e.loc, "index " + std::to_string(i) + " is out of bounds");
            return konst(0, n);
        }
        return slice(b, i * n, n);
    }
    // an index known at run time: constant registers through the address register
    if (!profile_.vertex)
        return unsupported(e.loc, "indexing with a value not known at compile time needs a vertex profile"), konst(0, n);
    int stride = 0;
    bool ok = !b.empty();
    for (const Comp& c : b) ok = ok && c.kind == Comp::Reg && c.type == D3DSPR_CONST && !c.neg;
    if (ok && count > 1) stride = b[static_cast<size_t>(n)].index - b[0].index;
    for (int k = 0; ok && k < count; ++k)
        for (int j = 0; j < n; ++j) {
            const Comp& c = b[static_cast<size_t>(k * n + j)];
            const Comp& c0 = b[static_cast<size_t>(j)];
            ok = ok && c.comp == c0.comp && c.index == c0.index + k * stride;
        }
    if (!ok) return unsupported(e.loc, "only uniform arrays can be indexed with a value not known at compile time"), konst(0, n);
    Value scaled = stride == 1 ? Value{ix[0]} : mul({ix[0]}, konst(static_cast<float>(stride), 1));
    DstOperand a;
    a.type = D3DSPR_ADDR;
    a.index = 0;
    a.mask = 1;
    emit(profile_.major >= 2 ? D3DSIO_MOVA : D3DSIO_MOV, a, {operand(scaled, 1)});
    Value r;
    std::map<int, int> rows;  // constant register -> temporary
    for (int j = 0; j < n; ++j) {
        const Comp& c0 = b[static_cast<size_t>(j)];
        auto it = rows.find(c0.index);
        if (it == rows.end()) {
            int t = code_.newTemp();
            DstOperand d;
            d.type = kVirtualTemp;
            d.index = t;
            SrcOperand s;
            s.type = D3DSPR_CONST;
            s.index = c0.index;
            s.relative = true;
            emit(D3DSIO_MOV, d, {s});
            it = rows.emplace(c0.index, t).first;
        }
        r.push_back(result(it->second, 4)[c0.comp]);
    }
    return r;
}

Value ShaderModelWriter::evalBinary(const Expr& e) {
    const std::string& o = e.text;
    Value a = eval(*e.kids[0]);
    Value b = eval(*e.kids[1]);
    const Type& lt = e.kids[0]->type;
    const Type& rt = e.kids[1]->type;
    (void)lt;
    (void)rt;
    if (o == "+") return add(a, b);
    if (o == "-") return sub(a, b);
    if (o == "*") return mul(a, b);
    if (o == "/") {
        if (allConst(a) && allConst(b))
            return componentwise(D3DSIO_MUL, {a, b}, [](const float* x) { return x[0] / x[1]; });
        Value r = mul(a, rcp(b));
        if (e.type.base == Base::Int) r = trunc(r);
        return r;
    }
    if (o == "%") {
        if (allConst(a) && allConst(b))
            return componentwise(D3DSIO_MUL, {a, b}, [](const float* x) { return std::fmod(x[0], x[1]); });
        Value q = trunc(mul(a, rcp(b)));
        return sub(a, mul(b, q));
    }
    if (o == "<") return less(a, b);
    if (o == ">") return less(b, a);
    if (o == "<=") return greaterEq(b, a);
    if (o == ">=") return greaterEq(a, b);
    if (o == "==") return equal(a, b);
    if (o == "!=") return notOf(equal(a, b));
    if (o == "&&") return mul(a, b);
    if (o == "||") return vmax(a, b);
    error(e.loc, std::string(profile_.name) + ": operator '" + o + "' is not supported");
    return a;
}

Value ShaderModelWriter::evalAssign(const Expr& e) {
    VarDecl* var = nullptr;
    std::vector<int> at;
    Value rhs = eval(*e.kids[1]);
    if (!lvalue(*e.kids[0], var, at)) return rhs;
    Value v = rhs;
    if (e.text != "=") {
        Value old;
        Value& cur = varValue(var);
        for (int i : at) old.push_back(cur[static_cast<size_t>(i)]);
        std::string o = e.text.substr(0, e.text.size() - 1);
        if (o == "+") v = add(old, rhs);
        else if (o == "-") v = sub(old, rhs);
        else if (o == "*") v = mul(old, rhs);
        else if (o == "/") v = allConst(old) && allConst(rhs)
                                   ? componentwise(D3DSIO_MUL, {old, rhs}, [](const float* x) { return x[0] / x[1]; })
                                   : mul(old, rcp(rhs));
        else error(e.loc, std::string(profile_.name) + ": operator '" + e.text + "' is not supported");
    }
    store(var, at, v);
    Value r;
    Value& cur = varValue(var);
    for (int i : at) r.push_back(cur[static_cast<size_t>(i)]);
    return r;
}

Value ShaderModelWriter::evalCall(const Expr& e) {
    if (e.builtin >= 0) return evalBuiltin(e);
    FuncDecl* f = e.func ? (e.func->definition ? e.func->definition : e.func) : nullptr;
    if (!f || !f->body) {
        error(e.loc, "function \"" + e.text + "\" has no body");
        return konst(0, std::max(1, flatSize(e.type)));
    }
    if (inlineDepth_ > 64) {
        error(e.loc, "calls nest too deeply");
        return konst(0, std::max(1, flatSize(e.type)));
    }
    std::vector<Value> args;
    for (size_t i = 0; i < f->params.size() && i < e.kids.size(); ++i) {
        const VarDecl& p = *f->params[i];
        args.push_back(p.isIn || !p.isOut ? broadcast(eval(*e.kids[i]), flatSize(p.type)) : konst(0, flatSize(p.type)));
    }
    for (size_t i = 0; i < args.size(); ++i) env_[f->params[i].get()] = args[i];
    Frame frame{pseudo("returned"), pseudo("result")};
    frame.value->type = f->returnType;
    varValue(frame.returned) = konst(0, 1);
    varValue(frame.value) = konst(0, flatSize(f->returnType));
    frames_.push_back(frame);
    ++inlineDepth_;
    exec(*f->body);
    --inlineDepth_;
    frames_.pop_back();
    Value ret = varValue(frame.value);
    std::vector<Value> outs;
    for (size_t i = 0; i < args.size(); ++i) outs.push_back(varValue(f->params[i].get()));
    env_.erase(frame.returned);
    env_.erase(frame.value);
    for (size_t i = 0; i < args.size(); ++i) env_.erase(f->params[i].get());
    for (size_t i = 0; i < args.size(); ++i) {
        const VarDecl& p = *f->params[i];
        if (!p.isOut) continue;
        VarDecl* var = nullptr;
        std::vector<int> at;
        if (lvalue(*e.kids[i], var, at)) store(var, at, outs[i]);
    }
    return ret;
}

}}  // namespace vorn::cg

// Arithmetic on shader-model values: constants folded, or the profile's instruction sequence emitted.
#include "CgShaderArithmetic.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vorn { namespace cg {

using Value = ShaderArithmetic::Value;

namespace {

// Register-type value that marks components made by unavailable(); operandAt checks for it before
// any read, so such a component can be passed around but never reaches an instruction.
const int kUnavailable = 102;  // a fragment input the profile cannot read

}  // namespace

// Constants compare by the bytes of value alone, ignoring neg, comp, type and index, so 0.0 and
// -0.0 differ. Register and sampler components compare sign, component, type and index but not
// value.
bool ShaderArithmetic::Comp::operator==(const Comp& o) const {
    if (kind != o.kind) return false;
    if (kind == Const) return std::memcmp(&value, &o.value, sizeof value) == 0;
    return neg == o.neg && comp == o.comp && type == o.type && index == o.index;
}

// code_ is built from profile_, which works because profile_ is declared before code_ and so is
// initialized first.
ShaderArithmetic::ShaderArithmetic(Target target, std::function<void(const std::string&)> report)
    : profile_(ShaderProfile::of(target)), code_(profile_), report_(std::move(report)) {}

// ---- values ----

ShaderArithmetic::Comp ShaderArithmetic::konst(float v) {
    // A default Comp is already of kind Const, so setting value is enough.
    Comp c;
    c.value = v;
    return c;
}

Value ShaderArithmetic::konst(float v, int n) { return Value(static_cast<size_t>(n), konst(v)); }

// An empty value counts as all-constant.
bool ShaderArithmetic::allConst(const Value& v) {
    for (const Comp& c : v)
        if (c.kind != Comp::Const) return false;
    return true;
}

// Values already n wide or longer, and empty values, come back unchanged. A single component is
// repeated: {s} with n 3 gives {s,s,s}. Anything else is padded with zero constants: {x,y} with n
// 4 gives {x,y,0,0}.
Value ShaderArithmetic::broadcast(const Value& v, int n) {
    if (static_cast<int>(v.size()) >= n || v.empty()) return v;
    if (v.size() == 1) return Value(static_cast<size_t>(n), v[0]);
    Value r = v;
    while (static_cast<int>(r.size()) < n) r.push_back(konst(0));
    return r;
}

// Positions past the end read as constant 0, e.g. slice({a,b}, 1, 3) gives {b,0,0}.
Value ShaderArithmetic::slice(const Value& v, int from, int n) {
    Value r;
    for (int i = 0; i < n; ++i) {
        size_t k = static_cast<size_t>(from + i);
        r.push_back(k < v.size() ? v[k] : konst(0));
    }
    return r;
}

// Constants change their value and registers toggle the neg flag, so negating twice restores the
// original component.
Value ShaderArithmetic::neg(const Value& v) {
    Value r = v;
    for (Comp& c : r) {
        if (c.kind == Comp::Const) c.value = -c.value;
        else c.neg = !c.neg;
    }
    return r;
}

// index points into unavailable_ so the later report can name the input. Each call appends, so the
// same semantic requested twice gets two indices.
ShaderArithmetic::Comp ShaderArithmetic::unavailable(const std::string& semantic) {
    Comp c;
    c.kind = Comp::Reg;
    c.type = kUnavailable;
    c.index = static_cast<int>(unavailable_.size());
    unavailable_.push_back(semantic);
    return c;
}

// Component i of the broadcast value lands in position i.
SrcOperand ShaderArithmetic::operand(const Value& v, int width) {
    std::vector<int> pos;
    for (int i = 0; i < width; ++i) pos.push_back(i);
    return operandAt(broadcast(v, width), pos);
}

// An operand whose component pos[i] reads v[i]; gathers into a temporary when the
// components live in different registers.
SrcOperand ShaderArithmetic::operandAt(const Value& v, const std::vector<int>& pos) {
    SrcOperand s;
    // One unavailable component reports through report_ and turns the whole operand into a
    // constant 0, so the caller still emits its instruction.
    for (const Comp& c : v)
        if (c.kind == Comp::Reg && c.type == kUnavailable) {
            report_(std::string(profile_.name) + ": fragment programs of this profile cannot read the \"" +
                    unavailable_[static_cast<size_t>(c.index)] + "\" input");
            return code_.constant({0});
        }
    if (v.empty()) return code_.constant({0});
    // On ps_1_x, constants go into lanes by position and care has a bit per lane actually read.
    // Value {0.5} at position {3} gives lanes {0,0,0,0.5} and care 0x8.
    if (allConst(v) && profile_.pixel1()) {
        std::array<float, 4> lanes{{0, 0, 0, 0}};
        int care = 0;
        for (size_t i = 0; i < pos.size() && i < v.size(); ++i) {
            lanes[static_cast<size_t>(pos[i])] = v[i].value;
            care |= 1 << pos[i];
        }
        return code_.constantAt(lanes, care);
    }
    // Otherwise the constant's own swizzle sw is rearranged so position pos[i] reads sw[i], and
    // positions not read reuse the entry of the last value (at most the fourth). For values {a,b}
    // at positions {2,3}, all four start as sw[1], then position 2 becomes sw[0].
    if (allConst(v)) {
        std::vector<float> values;
        for (const Comp& c : v) values.push_back(c.value);
        SrcOperand k = code_.constant(values);
        std::array<uint8_t, 4> sw = k.swizzle;
        // positions not read repeat the last value given
        for (size_t i = 0; i < 4; ++i) k.swizzle[i] = sw[std::min(values.size(), size_t(4)) - 1];
        for (size_t i = 0; i < pos.size() && i < 4; ++i) k.swizzle[static_cast<size_t>(pos[i])] = sw[i];
        return k;
    }
    // Components that all come from one register with one sign are read directly through a
    // swizzle, with no move.
    bool single = true;
    for (const Comp& c : v)
        if (c.kind != Comp::Reg || c.type != v[0].type || c.index != v[0].index || c.neg != v[0].neg) single = false;
    // Unread positions repeat the last component. {r.y, r.x} at positions {0,1} becomes swizzle
    // y,x,x,x with a negate modifier if both components are negated.
    if (single && v[0].kind == Comp::Reg) {
        s.type = v[0].type;
        s.index = v[0].index;
        s.modifier = v[0].neg ? static_cast<uint32_t>(D3DSPSM_NEG) : 0u;
        uint8_t last = v.back().comp;
        for (size_t i = 0; i < 4; ++i) s.swizzle[i] = last;
        for (size_t i = 0; i < pos.size(); ++i) s.swizzle[static_cast<size_t>(pos[i])] = v[i].comp;
        return s;
    }
    // gather: one mov per register the components come from, once per distinct value
    std::string key;
    for (size_t i = 0; i < v.size(); ++i) {
        const Comp& c = v[i];
        char buf[96];
        std::snprintf(buf, sizeof buf, "%d:%d:%d:%d:%d:%a@%d;", c.kind, c.neg, c.comp, c.type, c.index,
                      static_cast<double>(c.value), pos[i]);
        key += buf;
    }
    std::vector<bool> done(v.size(), false);
    // A value seen before reuses the same temporary and, because done is then all true, emits no
    // moves at all.
    auto cached = gathered_.find(key);
    int t = cached != gathered_.end() ? cached->second : code_.newTemp();
    if (cached != gathered_.end()) std::fill(done.begin(), done.end(), true);
    gathered_[key] = t;
    // Each pass takes the first unmoved component and collects later ones from the same register
    // with the same sign, or any constants up to four, skipping positions already in the mask.
    // {r1.x, c, r2.y, r1.z} at positions 0..3 gives three moves: r1 into mask 0x9, the constant
    // into 0x2, r2 into 0x4.
    for (size_t i = 0; i < v.size(); ++i) {
        if (done[i]) continue;
        Value group;
        std::vector<int> gpos;
        int mask = 0;
        for (size_t j = i; j < v.size(); ++j) {
            bool same = v[j].kind == v[i].kind &&
                        (v[i].kind == Comp::Const || (v[j].type == v[i].type && v[j].index == v[i].index && v[j].neg == v[i].neg));
            if (!same || done[j] || (mask >> pos[j] & 1)) continue;
            if (v[i].kind == Comp::Const && group.size() >= 4) continue;
            done[j] = true;
            group.push_back(v[j]);
            gpos.push_back(pos[j]);
            mask |= 1 << pos[j];
        }
        DstOperand d;
        d.type = kVirtualTemp;
        d.index = t;
        d.mask = mask;
        // The recursive operandAt sees a group that is either all constants or one register, so it
        // never gathers again.
        emit(D3DSIO_MOV, d, {operandAt(group, gpos)});
    }
    s.type = kVirtualTemp;
    s.index = t;
    // The gathered temporary is read with identity at the filled positions; unfilled positions
    // repeat pos[0].
    int any = pos.empty() ? 0 : pos[0];
    for (size_t i = 0; i < 4; ++i) s.swizzle[i] = static_cast<uint8_t>(any);
    for (int p : pos) s.swizzle[static_cast<size_t>(p)] = static_cast<uint8_t>(p);
    return s;
}

int ShaderArithmetic::emit(int opcode, const DstOperand& dst, std::vector<SrcOperand> src, uint32_t control) {
    // read-port limits: extra constant or input registers go through temporaries
    auto limit = [&](std::initializer_list<int> types, int most) {
        if (most <= 0) return;
        std::vector<std::pair<int, int>> seen;
        for (SrcOperand& s : src) {
            bool match = false;
            for (int t : types) match = match || s.type == t;
            if (!match || s.type == D3DSPR_SAMPLER) continue;
            // Adding 100000 for relative reads keeps a relatively addressed register distinct from
            // a direct read of the same index.
            std::pair<int, int> key{s.type, s.index + (s.relative ? 100000 : 0)};
            bool known = false;
            for (auto& k : seen) known = known || k == key;
            if (known) continue;
            if (static_cast<int>(seen.size()) < most) {
                seen.push_back(key);
                continue;
            }
            int t = code_.newTemp();
            DstOperand d;
            d.type = kVirtualTemp;
            d.index = t;
            SrcOperand whole = s;
            whole.swizzle = {{0, 1, 2, 3}};
            whole.modifier = 0;
            // This copy is a mov, which skips the limits below, so the recursion stops here.
            emit(D3DSIO_MOV, d, {whole});
            s.type = kVirtualTemp;
            s.index = t;
            s.relative = false;
        }
    };
    // Moves have one source and are exempt; this also covers the gather moves of operandAt.
    if (opcode != D3DSIO_MOV) {
        limit({D3DSPR_CONST, kDefConst}, profile_.maxConstReads);
        limit({D3DSPR_INPUT, D3DSPR_TEXTURE}, profile_.maxInputReads);
    }
    // written_ collects the union of write masks per temporary, and budget_ counts every
    // instruction, including the copies made by limit.
    if (dst.type == kVirtualTemp) written_[dst.index] |= dst.mask;
    Instruction in;
    in.opcode = opcode;
    in.control = control;
    in.dst = dst;
    in.src = std::move(src);
    code_.instructions().push_back(std::move(in));
    ++budget_;
    return dst.index;
}

// Reads components 0..n-1 of a temporary as unnegated register components.
Value ShaderArithmetic::result(int temp, int n) {
    Value v;
    for (int i = 0; i < n; ++i) {
        Comp c;
        c.kind = Comp::Reg;
        c.type = kVirtualTemp;
        c.index = temp;
        c.comp = static_cast<uint8_t>(i);
        v.push_back(c);
    }
    return v;
}

Value ShaderArithmetic::op(int opcode, int n, const std::vector<Value>& src, bool sat) {
    // A ps_1_x scalar goes into alpha: each source is read at position 3, the write mask is 0x8,
    // and the result is component 3 of the temporary.
    if (profile_.pixel1() && n == 1) {
        // ps_1_x writes rgb, alpha or both: a scalar lives in alpha
        std::vector<SrcOperand> s;
        for (const Value& v : src) s.push_back(operandAt(slice(v, 0, 1), {3}));
        DstOperand d;
        d.type = kVirtualTemp;
        d.index = code_.newTemp();
        d.mask = 0x8;
        d.saturate = sat;
        emit(opcode, d, s);
        return {result(d.index, 4)[3]};
    }
    std::vector<SrcOperand> s;
    // Other cases broadcast each source to n and write the low n lanes, e.g. n 3 gives mask 0x7.
    for (const Value& v : src) s.push_back(operand(v, n));
    DstOperand d;
    d.type = kVirtualTemp;
    d.index = code_.newTemp();
    d.mask = (1 << n) - 1;
    d.saturate = sat;
    emit(opcode, d, s);
    return result(d.index, n);
}

Value ShaderArithmetic::componentwise(int opcode, const std::vector<Value>& src,
                                       const std::function<float(const float*)>& fold, int chunk) {
    // The result is as wide as the widest source, and at least 1; a single-component source is
    // reused for every component.
    size_t n = 1;
    for (const Value& v : src) n = std::max(n, v.size());
    bool constant = true;
    for (const Value& v : src) constant = constant && allConst(v);
    Value out;
    // Folding needs every source constant and a fold function. a holds one float per source; this
    // file passes at most three sources.
    if (constant && fold) {
        for (size_t i = 0; i < n; ++i) {
            float a[4];
            for (size_t k = 0; k < src.size(); ++k) a[k] = src[k][src[k].size() == 1 ? 0 : i].value;
            out.push_back(konst(fold(a)));
        }
        return out;
    }
    // chunk is clamped to 1..4. Six components with chunk 4 give one op of width 4 and one of
    // width 2. Scalars are passed whole so op broadcasts them.
    size_t step = static_cast<size_t>(std::max(1, std::min(chunk, 4)));
    for (size_t at = 0; at < n; at += step) {
        int w = static_cast<int>(std::min(n - at, step));
        std::vector<Value> part;
        for (const Value& v : src) part.push_back(v.size() == 1 ? v : slice(v, static_cast<int>(at), w));
        Value r = op(opcode, w, part);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

Value ShaderArithmetic::perComponent(int opcode, const std::vector<Value>& src,
                                      const std::function<float(const float*)>& fold) {
    size_t n = 1;
    for (const Value& v : src) n = std::max(n, v.size());
    Value out;
    int t = -1;
    // Constant components are folded one at a time, so a mixed value emits only for its register
    // components.
    for (size_t i = 0; i < n; ++i) {
        std::vector<Value> one;
        bool constant = true;
        for (const Value& v : src) {
            one.push_back({v[v.size() == 1 ? 0 : i]});
            constant = constant && one.back()[0].kind == Comp::Const;
        }
        if (constant) {
            float a[4];
            for (size_t k = 0; k < one.size(); ++k) a[k] = one[k][0].value;
            out.push_back(konst(fold(a)));
            continue;
        }
        // A fresh temporary is taken for the first emitted component and whenever i is a multiple
        // of 4; component i is written to lane i%4. With six components and component 0 constant,
        // components 1 to 3 share one temporary, and 4 and 5 use lanes 0 and 1 of a second.
        if (t < 0 || (i % 4) == 0) t = code_.newTemp();
        std::vector<SrcOperand> s;
        for (const Value& v : one) s.push_back(operand(v, 1));
        DstOperand d;
        d.type = kVirtualTemp;
        d.index = t;
        d.mask = 1 << (i % 4);
        emit(opcode, d, s);
        out.push_back(result(t, 4)[i % 4]);
    }
    return out;
}

Value ShaderArithmetic::add(const Value& a, const Value& b) {
    // An all-zero constant is dropped only if it is no wider than the other side, so the result
    // keeps the wider width. {x,y,z}+{0} returns {x,y,z}, but {x}+{0,0,0} still emits a three-wide
    // add.
    if (allConst(b) && b.size() <= a.size()) {
        bool zero = true;
        for (const Comp& c : b) zero = zero && c.value == 0;
        if (zero) return a;
    }
    if (allConst(a) && a.size() <= b.size()) {
        bool zero = true;
        for (const Comp& c : a) zero = zero && c.value == 0;
        if (zero) return b;
    }
    return componentwise(D3DSIO_ADD, {a, b}, [](const float* x) { return x[0] + x[1]; });
}

Value ShaderArithmetic::mul(const Value& a, const Value& b) {
    // Only all-one constants are folded away; the same width rule as add applies.
    auto ones = [](const Value& v) {
        if (!allConst(v)) return false;
        for (const Comp& c : v)
            if (c.value != 1) return false;
        return true;
    };
    if (ones(b) && b.size() <= a.size()) return a;
    if (ones(a) && a.size() <= b.size()) return b;
    return componentwise(D3DSIO_MUL, {a, b}, [](const float* x) { return x[0] * x[1]; });
}

Value ShaderArithmetic::mad(const Value& a, const Value& b, const Value& c) {
    // With c constant, or a and b both constant, the work is split into mul and add so their folds
    // apply: c all zero leaves only the multiply. Otherwise one mad is emitted even if a or b
    // alone is constant.
    if (allConst(a) || allConst(b) || allConst(c)) {
        // let the folds and shortcuts of mul and add see the constants
        if ((allConst(a) && allConst(b)) || allConst(c)) return add(mul(a, b), c);
    }
    return componentwise(D3DSIO_MAD, {a, b, c}, [](const float* x) { return x[0] * x[1] + x[2]; });
}

Value ShaderArithmetic::vmin(const Value& a, const Value& b) {
    return componentwise(D3DSIO_MIN, {a, b}, [](const float* x) { return std::min(x[0], x[1]); });
}

Value ShaderArithmetic::vmax(const Value& a, const Value& b) {
    return componentwise(D3DSIO_MAX, {a, b}, [](const float* x) { return std::max(x[0], x[1]); });
}

// These are scalar instructions, so each component is emitted separately through perComponent. The
// rsq and log2 folds take |x|.
Value ShaderArithmetic::rcp(const Value& a) {
    return perComponent(D3DSIO_RCP, {a}, [](const float* x) { return 1.0f / x[0]; });
}

Value ShaderArithmetic::rsq(const Value& a) {
    return perComponent(D3DSIO_RSQ, {a}, [](const float* x) { return 1.0f / std::sqrt(std::fabs(x[0])); });
}

Value ShaderArithmetic::exp2(const Value& a) {
    return perComponent(D3DSIO_EXP, {a}, [](const float* x) { return std::exp2(x[0]); });
}

Value ShaderArithmetic::log2(const Value& a) {
    return perComponent(D3DSIO_LOG, {a}, [](const float* x) { return std::log2(std::fabs(x[0])); });
}

Value ShaderArithmetic::pow(const Value& a, const Value& b) {
    // Two constant operands fold without emitting pow. On major 1 profiles pow becomes exp2(b *
    // log2(a)).
    if (allConst(a) && allConst(b))
        return componentwise(D3DSIO_POW, {a, b}, [](const float* x) { return std::pow(x[0], x[1]); });
    if (profile_.major == 1) return exp2(mul(b, log2(a)));
    return perComponent(D3DSIO_POW, {a, b}, [](const float* x) { return std::pow(std::fabs(x[0]), x[1]); });
}

Value ShaderArithmetic::frac(const Value& a) {
    // On vertex 1.x profiles each non-constant component gets its own expp into lane y (mask 2),
    // and that lane is the result.
    if (profile_.vertex && profile_.major == 1) {
        // expp's y is the fraction at full precision
        Value out;
        for (const Comp& c : a) {
            if (c.kind == Comp::Const) {
                out.push_back(konst(c.value - std::floor(c.value)));
                continue;
            }
            int t = code_.newTemp();
            DstOperand d;
            d.type = kVirtualTemp;
            d.index = t;
            d.mask = 2;
            emit(D3DSIO_EXPP, d, {operand({c}, 1)});
            out.push_back(result(t, 2)[1]);
        }
        return out;
    }
    return componentwise(D3DSIO_FRC, {a}, [](const float* x) { return x[0] - std::floor(x[0]); });
}

Value ShaderArithmetic::abs(const Value& a) {
    // Constant values, and all major 1 profiles, use max(a, -a).
    if (allConst(a) || profile_.major == 1) return vmax(a, neg(a));
    return componentwise(D3DSIO_ABS, {a}, [](const float* x) { return std::fabs(x[0]); });
}

Value ShaderArithmetic::saturate(const Value& a) {
    // Constants and vertex profiles before shader model 3 clamp with max then min; otherwise a
    // saturating mov is emitted per four components, and an empty value emits nothing.
    if (allConst(a) || (profile_.vertex && !profile_.sm3()))
        return vmin(vmax(a, konst(0, 1)), konst(1, 1));
    Value out;
    for (size_t at = 0; at < a.size(); at += 4) {
        int w = static_cast<int>(std::min<size_t>(4, a.size() - at));
        Value r = op(D3DSIO_MOV, w, {slice(a, static_cast<int>(at), w)}, true);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

Value ShaderArithmetic::dot(const Value& a, const Value& b) {
    size_t n = std::max(a.size(), b.size());
    // Both sides are broadcast to the wider width before any case is chosen.
    Value x = broadcast(a, static_cast<int>(n)), y = broadcast(b, static_cast<int>(n));
    // Constant, scalar, or wider-than-4 dot products become one mul and n-1 mads, so folding still
    // applies; five components give one mul and four mads.
    if ((allConst(x) && allConst(y)) || n == 1 || n > 4) {
        Value s = mul(slice(x, 0, 1), slice(y, 0, 1));
        for (size_t i = 1; i < n; ++i) s = mad(slice(x, static_cast<int>(i), 1), slice(y, static_cast<int>(i), 1), s);
        return s;
    }
    if (n == 2) {
        // Pixel profiles of major 2 or more use dp2add with a zero addend; other profiles compute
        // x1*y1 + x0*y0.
        if (!profile_.vertex && profile_.major >= 2) return op(D3DSIO_DP2ADD, 1, {x, y, konst(0, 1)});
        return mad(slice(x, 1, 1), slice(y, 1, 1), mul(slice(x, 0, 1), slice(y, 0, 1)));
    }
    int opcode = n == 3 ? D3DSIO_DP3 : D3DSIO_DP4;
    std::vector<SrcOperand> s = {operand(x, static_cast<int>(n)), operand(y, static_cast<int>(n))};
    DstOperand d;
    d.type = kVirtualTemp;
    d.index = code_.newTemp();
    d.mask = 1;
    // ps_1_x dot products write all four lanes, and the result is read from alpha.
    if (profile_.pixel1()) {
        // ps_1_x dot products write rgb or rgba: all of it, read back from alpha
        d.mask = 0xF;
        emit(opcode, d, s);
        return {result(d.index, 4)[3]};
    }
    emit(opcode, d, s);
    return result(d.index, 1);
}

Value ShaderArithmetic::lerp(const Value& a, const Value& b, const Value& t) {
    size_t n = std::max({a.size(), b.size(), t.size()});
    // Constant operands, major 1 profiles and shader-model-3 vertex profiles use mad(t, b-a, a),
    // which is a + t(b-a).
    if ((allConst(a) && allConst(b) && allConst(t)) || profile_.major == 1 || (profile_.vertex && profile_.sm3()))
        return mad(t, sub(b, a), a);
    Value out;
    for (size_t at = 0; at < n; at += 4) {
        int w = static_cast<int>(std::min<size_t>(4, n - at));
        auto part = [&](const Value& v) { return v.size() == 1 ? v : slice(v, static_cast<int>(at), w); };
        // lrp takes its operands in the order t, b, a; scalars are passed whole and broadcast by
        // op.
        Value r = op(D3DSIO_LRP, w, {part(t), part(b), part(a)});
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

void ShaderArithmetic::recordTests(const Value& r, TestKind kind, const Value& a, const Value& b, const Value& s0,
                                    bool onGE) {
    // Only unnegated virtual-temp components are recorded, keyed by (temporary, component), and a
    // later comparison on the same key replaces the earlier one. Shorter operands lend their last
    // component, so scalars line up with every result component.
    for (size_t i = 0; i < r.size(); ++i) {
        const Comp& c = r[i];
        if (c.kind != Comp::Reg || c.type != kVirtualTemp || c.neg) continue;
        auto at = [&](const Value& v) { return v.empty() ? konst(0) : v[std::min(i, v.size() - 1)]; };
        tests_[{c.index, c.comp}] = Test{kind, at(a), at(b), at(s0), onGE};
    }
}

const ShaderArithmetic::Test* ShaderArithmetic::testOf(const Comp& c) const {
    if (c.kind != Comp::Reg || c.type != kVirtualTemp || c.neg) return nullptr;
    auto it = tests_.find({c.index, c.comp});
    return it == tests_.end() ? nullptr : &it->second;
}

// Two constant operands fold to 1 or 0.
Value ShaderArithmetic::less(const Value& a, const Value& b) {
    if (allConst(a) && allConst(b))
        return componentwise(D3DSIO_SLT, {a, b}, [](const float* x) { return x[0] < x[1] ? 1.0f : 0.0f; });
    // Vertex profiles use slt directly and record no s0.
    if (profile_.vertex) {
        Value r = componentwise(D3DSIO_SLT, {a, b}, nullptr);
        recordTests(r, Less, a, b, {}, false);
        return r;
    }
    // On pixel profiles cmp picks its second source where the first is >= 0. With d = a-b, cmp(d,
    // 0, 1) gives 1 only where d < 0, so the result is 1 when s0 < 0 and onGE is false.
    Value d = sub(a, b);
    Value r = componentwise(D3DSIO_CMP, {d, konst(0, 1), konst(1, 1)}, nullptr);
    recordTests(r, Less, a, b, d, false);
    return r;
}

Value ShaderArithmetic::greaterEq(const Value& a, const Value& b) {
    if (allConst(a) && allConst(b))
        return componentwise(D3DSIO_SGE, {a, b}, [](const float* x) { return x[0] >= x[1] ? 1.0f : 0.0f; });
    if (profile_.vertex) {
        Value r = componentwise(D3DSIO_SGE, {a, b}, nullptr);
        recordTests(r, GreaterEq, a, b, {}, true);
        return r;
    }
    Value d = sub(a, b);
    // cmp(d, 1, 0) gives 1 where d >= 0, so onGE is true.
    Value r = componentwise(D3DSIO_CMP, {d, konst(1, 1), konst(0, 1)}, nullptr);
    recordTests(r, GreaterEq, a, b, d, true);
    return r;
}

Value ShaderArithmetic::equal(const Value& a, const Value& b) {
    if (allConst(a) && allConst(b))
        return componentwise(D3DSIO_ADD, {a, b}, [](const float* x) { return x[0] == x[1] ? 1.0f : 0.0f; });
    // On vertex profiles a == b is written as (a >= b) * (b >= a), and no Equal test is recorded.
    if (profile_.vertex) return mul(greaterEq(a, b), greaterEq(b, a));
    Value d = sub(a, b);
    // e = -(d*d) is >= 0 only when d is 0. For a=3, b=3, e is 0 and the result is 1; for a=3, b=5,
    // e is -4 and the result is 0.
    Value e = neg(mul(d, d));
    Value r = componentwise(D3DSIO_CMP, {e, konst(1, 1), konst(0, 1)}, nullptr);
    recordTests(r, Equal, a, b, e, true);
    return r;
}

// !comparison is the opposite comparison, not 1 - its result
Value ShaderArithmetic::notOf(const Value& a) {
    std::vector<const Test*> t;
    for (const Comp& c : a) t.push_back(testOf(c));
    // The shortcuts below need every component to carry a recorded comparison.
    bool tests = !a.empty() && std::find(t.begin(), t.end(), nullptr) == t.end();
    if (tests && !profile_.vertex) {
        Value s0, one, zero, ta, tb;
        for (const Test* x : t) {
            s0.push_back(x->s0);
            // The same s0 with the two results swapped: for a less test (onGE false) this is
            // cmp(d, 1, 0), which is greaterEq.
            one.push_back(konst(x->onGE ? 0.0f : 1.0f));
            zero.push_back(konst(x->onGE ? 1.0f : 0.0f));
        }
        Value r = componentwise(D3DSIO_CMP, {s0, one, zero}, nullptr);
        for (size_t i = 0; i < r.size(); ++i) {
            Test f = *t[i];
            f.onGE = !f.onGE;
            // The inverted test is recorded on the new result, so a later notOf or select on it
            // can use it in turn.
            f.kind = f.kind == Less ? GreaterEq : f.kind == GreaterEq ? Less : f.kind == Equal ? NotEqual : Equal;
            if (r[i].kind == Comp::Reg && r[i].type == kVirtualTemp) tests_[{r[i].index, r[i].comp}] = f;
        }
        return r;
    }
    if (tests && profile_.vertex) {
        bool flips = true;
        // Vertex profiles can only swap slt and sge, which requires every component to come from
        // the same kind of test, Less or GreaterEq. The comparison is then reissued on the stored
        // operands.
        for (const Test* x : t) flips = flips && (x->kind == Less || x->kind == GreaterEq) && x->kind == t[0]->kind;
        if (flips) {
            Value xa, xb;
            for (const Test* x : t) {
                xa.push_back(x->a);
                xb.push_back(x->b);
            }
            return t[0]->kind == Less ? greaterEq(xa, xb) : less(xa, xb);
        }
    }
    // Anything else is computed as 1 - a.
    return add(konst(1, 1), neg(a));
}

// On pixel profiles the result is a cmp that carries a recorded NotEqual test.
Value ShaderArithmetic::toBool(const Value& a) { return notOf(equal(a, konst(0, 1))); }

// c ? a : b, with c 0 or 1 (a scalar or one per component)
Value ShaderArithmetic::select(const Value& c, const Value& a, const Value& b) {
    size_t n = std::max(a.size(), b.size());
    Value x = broadcast(a, static_cast<int>(n)), y = broadcast(b, static_cast<int>(n));
    Value out(n);
    std::vector<size_t> differ;
    for (size_t i = 0; i < n; ++i) {
        const Comp& ci = c[c.size() == 1 ? 0 : i];
        bool xConst = x[i].kind == Comp::Const, yConst = y[i].kind == Comp::Const;
        // A component needs no code if both branches agree, if the condition is constant, or if
        // the branches are the constants 1 and 0, in which case the condition itself is the
        // answer.
        if (x[i] == y[i]) out[i] = x[i];
        else if (ci.kind == Comp::Const) out[i] = ci.value != 0 ? x[i] : y[i];
        else if (xConst && yConst && x[i].value == 1 && y[i].value == 0) out[i] = ci;  // the condition itself
        else differ.push_back(i);
    }
    // The remaining components are handled four at a time.
    for (size_t at = 0; at < differ.size(); at += 4) {
        Value cc, xa, ya;
        for (size_t k = at; k < differ.size() && k < at + 4; ++k) {
            size_t i = differ[k];
            cc.push_back(c[c.size() == 1 ? 0 : i]);
            xa.push_back(x[i]);
            ya.push_back(y[i]);
        }
        std::vector<const Test*> t;
        for (const Comp& k : cc) t.push_back(testOf(k));
        bool tests = std::find(t.begin(), t.end(), nullptr) == t.end();
        Value r;
        if (tests && !profile_.vertex && !profile_.pixel1()) {
            // one cmp on what the comparison tested
            Value s0, whenGE, otherwise;
            for (size_t k = 0; k < t.size(); ++k) {
                s0.push_back(t[k]->s0);
                whenGE.push_back(t[k]->onGE ? xa[k] : ya[k]);
                otherwise.push_back(t[k]->onGE ? ya[k] : xa[k]);
            }
            r = componentwise(D3DSIO_CMP, {s0, whenGE, otherwise}, nullptr);
        } else if (tests && profile_.pixel1() && cc.size() <= 3 && (t[0]->kind == Less || t[0]->kind == GreaterEq) &&
                   std::all_of(cc.begin(), cc.end(), [&](const Comp& k) { return k == cc[0]; })) {
            // cnd picks its first source when r0.a > 0.5: r0.a = b - a + 0.5 for a < b
            const Test& tt = *t[0];
            Value p, q;
            // A constant operand is folded into q. With a the constant 2, b + (0.5 - 2) > 0.5
            // exactly when b > 2. With b the constant 3, -a + 3.5 > 0.5 exactly when a < 3.
            if (tt.a.kind == Comp::Const) {
                p = {tt.b};
                q = {konst(0.5f - tt.a.value)};
            } else if (tt.b.kind == Comp::Const) {
                p = neg({tt.a});
                q = {konst(tt.b.value + 0.5f)};
            } else {
                p = sub({tt.b}, {tt.a});
                q = {konst(0.5f)};
            }
            DstOperand cd;
            cd.type = kVirtualTemp;
            cd.index = code_.newTemp();
            cd.mask = 0x8;
            emit(D3DSIO_ADD, cd, {operandAt(p, {3}), operandAt(q, {3})});
            // The value is computed in alpha and the temporary is pinned to register 0, matching
            // the r0.a that cnd reads.
            code_.precolor(cd.index, 0);
            SrcOperand cond;
            cond.type = kVirtualTemp;
            cond.index = cd.index;
            cond.swizzle = {{3, 3, 3, 3}};
            int w = static_cast<int>(cc.size());
            // For a GreaterEq test, a value above 0.5 means a < b, which is the false case, so the
            // branches swap. For a tie of a and b the value is exactly 0.5, so cnd takes its
            // second source.
            bool lt = tt.kind == Less;
            std::vector<SrcOperand> s = {cond, operand(lt ? xa : ya, w), operand(lt ? ya : xa, w)};
            DstOperand d;
            d.type = kVirtualTemp;
            d.index = code_.newTemp();
            d.mask = (1 << w) - 1;
            emit(D3DSIO_CND, d, s);
            r = result(d.index, w);
        } else if (!profile_.vertex && !profile_.pixel1()) {
            // With c 0 or 1, -c is -0 or -1, so cmp returns y for 0 and x for 1.
            r = componentwise(D3DSIO_CMP, {neg(cc), ya, xa}, nullptr);
        } else {
            // y + c(x-y) yields x when c is 1 and y when c is 0.
            r = lerp(ya, xa, cc);
        }
        for (size_t k = 0; k < r.size(); ++k) out[differ[at + k]] = r[k];
    }
    return out;
}

Value ShaderArithmetic::sign(const Value& a) {
    if (allConst(a))
        return componentwise(D3DSIO_SGN, {a}, [](const float* x) { return x[0] > 0 ? 1.0f : x[0] < 0 ? -1.0f : 0.0f; });
    // On vertex profiles sign is (0 < a) - (a < 0).
    if (profile_.vertex) return sub(less(konst(0, 1), a), less(a, konst(0, 1)));
    // positive is 1 where a > 0 and 0 elsewhere; the second cmp keeps it where a >= 0 and gives -1
    // where a < 0, so 0 maps to 0.
    Value positive = componentwise(D3DSIO_CMP, {neg(a), konst(0, 1), konst(1, 1)}, nullptr);
    return componentwise(D3DSIO_CMP, {a, positive, konst(-1, 1)}, nullptr);
}

Value ShaderArithmetic::trunc(const Value& a) {
    if (allConst(a)) return componentwise(D3DSIO_FRC, {a}, [](const float* x) { return std::trunc(x[0]); });
    // floor of |a| with a's sign
    Value m = abs(a);
    // For -2.7 this gives -1 * floor(2.7), which is -2.
    return mul(sign(a), floor(m));
}

// sin or cos on any angle: the angle is brought into -pi..pi first
Value ShaderArithmetic::sinCos(const Value& a, bool wantSin) {
    if (allConst(a))
        return componentwise(D3DSIO_SINCOS, {a}, [wantSin](const float* x) { return wantSin ? std::sin(x[0]) : std::cos(x[0]); });
    // r = frac(a/(2*pi) + 0.5) * 2*pi - pi. For a = 4 that is frac(1.1366) * 2*pi - pi, about
    // -2.283, which is 4 - 2*pi.
    Value r = mad(frac(mad(a, konst(1.0f / (2 * kPi), 1), konst(0.5f, 1))), konst(2 * kPi, 1), konst(-kPi, 1));
    if (profile_.major == 1) return sinCosPolynomial(r, wantSin);
    Value out;
    for (const Comp& c : r) {
        int t = code_.newTemp();
        DstOperand d;
        d.type = kVirtualTemp;
        d.index = t;
        // sincos writes the cosine into lane x and the sine into lane y; only the needed lane is
        // written and read back.
        d.mask = wantSin ? 2 : 1;
        std::vector<SrcOperand> s = {operand({c}, 1)};
        // Profiles before shader model 3 pass sincos two extra constant operands, read with
        // identity swizzle.
        if (!profile_.sm3()) {
            s.push_back(code_.constant({-1.5500992e-006f, -2.1701389e-005f, 0.0026041667f, 0.00026041668f}));
            s.push_back(code_.constant({-0.020833334f, -0.12500000f, 1.0f, 0.50000000f}));
            s[1].swizzle = {{0, 1, 2, 3}};
            s[2].swizzle = {{0, 1, 2, 3}};
        }
        emit(D3DSIO_SINCOS, d, s);
        out.push_back(result(t, 2)[wantSin ? 1 : 0]);
    }
    return out;
}

// Taylor series on -pi..pi, for profiles without sincos
Value ShaderArithmetic::sinCosPolynomial(const Value& r, bool wantSin) {
    Value x2 = mul(r, r);
    // Horner's rule in r*r with coef(k) = (-1)^k / (2k)! for cos and / (2k+1)! for sin, giving
    // powers up to 14 for cos and 13 for sin once multiplied by r. For sin, coef(1) is -1/6; for
    // cos, coef(1) is -1/2.
    int terms = wantSin ? 7 : 8;
    auto coef = [&](int k) {
        double f = 1;
        for (int i = 2; i <= 2 * k + (wantSin ? 1 : 0); ++i) f *= i;
        return static_cast<float>((k % 2 ? -1.0 : 1.0) / f);
    };
    Value acc = konst(coef(terms - 1), 1);
    for (int k = terms - 2; k >= 0; --k) acc = mad(acc, x2, konst(coef(k), 1));
    return wantSin ? mul(acc, r) : acc;
}

// atan on any value: the reduction to |x| <= 1 and a minimax polynomial
Value ShaderArithmetic::atanOf(const Value& a) {
    Value m = abs(a);
    // For |a| > 1 the reciprocal is used, and atan(m) is recovered as pi/2 - atan(1/m). For a =
    // -2, x is 0.5, p approximates atan(0.5), and the result is -(pi/2 - p).
    Value big = less(konst(1, 1), m);
    Value x = select(big, rcp(m), m);
    Value x2 = mul(x, x);
    Value p = mad(x2, konst(0.0208351f, 1), konst(-0.085133f, 1));
    p = mad(p, x2, konst(0.180141f, 1));
    p = mad(p, x2, konst(-0.3302995f, 1));
    p = mad(p, x2, konst(0.999866f, 1));
    p = mul(p, x);
    p = select(big, sub(konst(kPi / 2, 1), p), p);
    // The polynomial works on |a|; multiplying by sign(a) restores odd symmetry.
    return mul(p, sign(a));
}

Value ShaderArithmetic::asinOf(const Value& a, bool acos) {
    // acos(x) = sqrt(1-|x|) * poly(|x|), mirrored for negative x
    Value m = abs(a);
    Value p = mad(m, konst(-0.0187293f, 1), konst(0.0742610f, 1));
    p = mad(p, m, konst(-0.2121144f, 1));
    p = mad(p, m, konst(1.5707288f, 1));
    Value r = mul(p, sqrt(sub(konst(1, 1), m)));
    Value negative = less(a, konst(0, 1));
    // acos(-x) = pi - acos(x). asin is then pi/2 minus the acos result.
    Value ac = select(negative, sub(konst(kPi, 1), r), r);
    if (acos) return ac;
    return sub(konst(kPi / 2, 1), ac);
}

Value ShaderArithmetic::cross(const Value& a, const Value& b) {
    // a.yzx * b.zxy - a.zxy * b.yzx. Both values must have at least three components, and only the
    // first three are read.
    auto pick = [](const Value& v, int x, int y, int z) { return Value{v[static_cast<size_t>(x)], v[static_cast<size_t>(y)], v[static_cast<size_t>(z)]}; };
    return mad(pick(a, 1, 2, 0), pick(b, 2, 0, 1), neg(mul(pick(a, 2, 0, 1), pick(b, 1, 2, 0))));
}

}}  // namespace vorn::cg

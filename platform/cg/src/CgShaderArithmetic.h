// Arithmetic on shader-model values for the shader-model writer: each helper folds
// constants where it can and otherwise emits the instructions the profile has for
// it, into the program's instruction list.
#ifndef VORN_CG_SHADER_ARITHMETIC_H
#define VORN_CG_SHADER_ARITHMETIC_H

#include "CgShaderCode.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorn { namespace cg {

class ShaderArithmetic {
public:
    // One component of a value: a constant, a register component, or a sampler.
    struct Comp {
        enum Kind : uint8_t { Const, Reg, Sampler } kind = Const;
        bool neg = false;
        uint8_t comp = 0;
        int type = 0;
        int index = 0;
        float value = 0;
        bool operator==(const Comp& o) const;
        bool operator!=(const Comp& o) const { return !(*this == o); }
    };
    using Value = std::vector<Comp>;

protected:
    // report: what is wrong with an operand, for the writer to place in its listing
    ShaderArithmetic(Target target, std::function<void(const std::string&)> report);

    static constexpr float kPi = 3.14159265358979f;

    static Comp konst(float v);
    static Value konst(float v, int n);
    static bool allConst(const Value& v);
    static Value broadcast(const Value& v, int n);
    static Value slice(const Value& v, int from, int n);
    static Value neg(const Value& v);
    // A component standing for an input the profile cannot read: passing it on is
    // fine, reading it is an error.
    Comp unavailable(const std::string& semantic);

    SrcOperand operand(const Value& v, int width);
    SrcOperand operandAt(const Value& v, const std::vector<int>& positions);
    int emit(int op, const DstOperand& dst, std::vector<SrcOperand> src, uint32_t control = 0);
    Value result(int temp, int n);
    // componentwise over values of up to 4 components each (scalars broadcast)
    Value op(int opcode, int n, const std::vector<Value>& src, bool sat = false);
    Value componentwise(int opcode, const std::vector<Value>& src, const std::function<float(const float*)>& fold,
                        int chunk = 4);
    // scalar instructions, once per component
    Value perComponent(int opcode, const std::vector<Value>& src, const std::function<float(const float*)>& fold);
    Value add(const Value& a, const Value& b);
    Value sub(const Value& a, const Value& b) { return add(a, neg(b)); }
    Value mul(const Value& a, const Value& b);
    Value mad(const Value& a, const Value& b, const Value& c);
    Value vmin(const Value& a, const Value& b);
    Value vmax(const Value& a, const Value& b);
    Value rcp(const Value& a);
    Value rsq(const Value& a);
    Value exp2(const Value& a);
    Value log2(const Value& a);
    Value pow(const Value& a, const Value& b);
    Value frac(const Value& a);
    Value floor(const Value& a) { return sub(a, frac(a)); }
    Value abs(const Value& a);
    Value saturate(const Value& a);
    Value dot(const Value& a, const Value& b);
    Value lerp(const Value& a, const Value& b, const Value& t);
    Value less(const Value& a, const Value& b);       // 1 where a < b
    Value greaterEq(const Value& a, const Value& b);  // 1 where a >= b
    Value equal(const Value& a, const Value& b);
    Value notOf(const Value& a);
    Value toBool(const Value& a);
    Value select(const Value& c, const Value& a, const Value& b);
    Value sign(const Value& a);
    Value trunc(const Value& a);
    Value sinCos(const Value& a, bool wantSin);
    Value sinCosPolynomial(const Value& a, bool wantSin);
    Value atanOf(const Value& a);
    Value asinOf(const Value& a, bool acos);
    Value sqrt(const Value& a) { return rcp(rsq(a)); }
    Value normalize(const Value& a) { return mul(a, rsq(dot(a, a))); }
    Value cross(const Value& a, const Value& b);

    ShaderProfile profile_;
    ShaderCode code_;
    std::map<int, int> written_;  // temporary -> components written so far
    long long budget_ = 0;        // instructions emitted, to stop runaway unrolling

private:
    // A comparison's 0-or-1 result, kept so a select on it can test the operands
    // directly: on pixel profiles the result is (s0 >= 0) == onGE.
    enum TestKind { Less, GreaterEq, Equal, NotEqual };
    struct Test {
        TestKind kind;
        Comp a, b, s0;
        bool onGE;
    };
    void recordTests(const Value& r, TestKind kind, const Value& a, const Value& b, const Value& s0, bool onGE);
    const Test* testOf(const Comp& c) const;

    std::function<void(const std::string&)> report_;
    std::map<std::pair<int, int>, Test> tests_;  // (temporary, component) -> its comparison
    std::map<std::string, int> gathered_;
    std::vector<std::string> unavailable_;  // the inputs unavailable() stands for
};

}}  // namespace vorn::cg

#endif

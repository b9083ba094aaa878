// Lowers a checked Cg unit to a Direct3D shader-model program: every call inlined,
// loops with a known trip count unrolled, conditionals turned into selects, values
// kept as lists of register components (so constants fold and swizzles cost
// nothing), then ShaderCode allocates, encodes and prints.
#ifndef VORN_CG_SHADER_MODEL_WRITER_H
#define VORN_CG_SHADER_MODEL_WRITER_H

#include "CgCompiler.h"
#include "CgShaderCode.h"
#include "CgUniformTree.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace vorn { namespace cg {

class ShaderModelWriter {
public:
    ShaderModelWriter(TranslationUnit& unit, Diagnostics& diag, const CompileOptions& options);
    bool write(FuncDecl& entry, CompileResult& result);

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

private:
    struct Output {
        int type, index, mask;
        Value value;
    };

    // layout
    static int flatSize(const Type& t);
    static int fieldOffset(const StructDecl& s, int field);

    // parameters and varyings
    void collectReferences(const FuncDecl& entry);
    void collectExpr(const Expr& e);
    void collectStmt(const Stmt& s);
    ParamInfo uniformParam(const std::string& name, const Type& t, const std::string& semantic, bool global,
                           bool referenced, Value& value);
    void placeUniform(ParamInfo& p, const Type& t, Value* value);
    int takeSampler(int wanted);
    Value readVaryings(const Type& t, const std::string& semantic, SourceLoc loc, const std::string& path,
                       ParamInfo& info);
    static int fixedInputRegister(int usage, int index);
    Value inputValue(const std::string& semantic, const Type& t, SourceLoc loc, int& reg);
    void collectOutputs(const Value& v, const Type& t, const std::string& semantic, SourceLoc loc,
                        const std::string& path, std::vector<ParamInfo>& info, bool isInOut);
    bool outputRegister(const std::string& semantic, SourceLoc loc, int& type, int& index, int& mask);
    void writeOutputs();

    // statements
    void exec(const Stmt& s);
    void runStmts(const std::vector<std::unique_ptr<Stmt>>& list, size_t from);
    void loop(const Stmt& s);
    void branch(const Comp& cond, const std::function<void()>& whenTrue, const std::function<void()>& whenFalse);
    bool stopCondition(Comp& stop);
    VarDecl* pseudo(const char* name);

    // expressions
    Value eval(const Expr& e);
    Value evalBinary(const Expr& e);
    Value evalAssign(const Expr& e);
    Value evalCall(const Expr& e);
    Value evalBuiltin(const Expr& e);
    Value evalTexture(const Expr& e, const std::string& name);
    Value evalMember(const Expr& e);
    Value evalIndex(const Expr& e);
    Value convert(const Value& v, const Type& from, const Type& to);
    Value mulBuiltin(const Value& a, const Type& at, const Value& b, const Type& bt);
    bool lvalue(const Expr& e, VarDecl*& var, std::vector<int>& at);
    void store(VarDecl* var, const std::vector<int>& at, const Value& v);
    Value& varValue(VarDecl* v);

    // instructions on values
    static Comp konst(float v);
    static Value konst(float v, int n);
    static bool allConst(const Value& v);
    static Value broadcast(const Value& v, int n);
    static Value slice(const Value& v, int from, int n);
    static Value neg(const Value& v);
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
    void kill(const Value& v);
    Value predicate();

    void error(SourceLoc loc, const std::string& msg);
    bool unsupported(SourceLoc loc, const std::string& what);

    TranslationUnit& unit_;
    Diagnostics& diag_;
    const CompileOptions& opt_;
    ShaderProfile profile_;
    ShaderCode code_;
    CompileResult* result_ = nullptr;
    SourceLoc here_;

    std::set<const VarDecl*> referenced_;
    std::set<const FuncDecl*> visitedFuncs_;  // functions whose bodies were searched for references
    ParameterBound parameterBound_;
    std::map<const VarDecl*, Value> uniforms_;
    std::map<const VarDecl*, Value> env_;
    int nextConst_ = 0;
    std::map<int, Base> samplers_;  // stage -> kind, for dcl
    std::set<int> reservedSamplers_;
    std::map<std::string, int> inputRegs_;  // "USAGE:index" -> register
    std::vector<Instruction> inputDecls_;
    int nextInput_ = 0;
    std::set<int> fixedInputs_, takenInputs_;
    int nextOutput_ = 0;
    std::vector<Output> outputs_;
    std::set<std::pair<int, int>> outputsSeen_;
    std::map<std::string, int> gathered_;
    std::map<int, int> written_;  // temporary -> components written so far
    std::vector<std::string> unavailable_;
    std::set<int> texDone_;  // sampler stages already looked up

    // A comparison's 0-or-1 result, kept so a select on it can test the operands
    // directly: on pixel profiles the result is (s0 >= 0) == onGE.
    enum TestKind { Less, GreaterEq, Equal, NotEqual };
    struct Test {
        TestKind kind;
        Comp a, b, s0;
        bool onGE;
    };
    std::map<std::pair<int, int>, Test> tests_;  // (temporary, component) -> its comparison
    void recordTests(const Value& r, TestKind kind, const Value& a, const Value& b, const Value& s0, bool onGE);
    const Test* testOf(const Comp& c) const;

    struct Frame { VarDecl* returned; VarDecl* value; };
    struct Loop { VarDecl* broke; VarDecl* continued; size_t frame; };
    std::vector<Frame> frames_;
    std::vector<Loop> loops_;
    std::vector<std::pair<Comp, bool>> conditions_;  // enclosing conditions, for discard
    std::vector<std::unique_ptr<VarDecl>> pseudo_;
    int inlineDepth_ = 0;
    long long budget_ = 0;  // instructions emitted, to stop runaway unrolling
    bool stopped_ = false;
};

}}  // namespace vorn::cg

#endif

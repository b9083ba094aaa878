// Lowers a checked Cg unit to a Direct3D shader-model program: every call inlined,
// loops with a known trip count unrolled, conditionals turned into selects, values
// kept as lists of register components (so constants fold and swizzles cost
// nothing), then ShaderCode allocates, encodes and prints. The arithmetic on values
// is ShaderArithmetic's; the lowering is defined across CgShaderModel*.cpp, by concern,
// as marked below.
#ifndef VORN_CG_SHADER_MODEL_WRITER_H
#define VORN_CG_SHADER_MODEL_WRITER_H

#include "CgCompiler.h"
#include "CgShaderArithmetic.h"
#include "CgUniformTree.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorn { namespace cg {

class ShaderModelWriter : private ShaderArithmetic {
public:
    ShaderModelWriter(TranslationUnit& unit, Diagnostics& diag, const CompileOptions& options);
    bool write(FuncDecl& entry, CompileResult& result);

private:
    struct Output {
        int type, index, mask;
        Value value;
    };

    // CgShaderModelWriter.cpp: the program, and errors
    void error(SourceLoc loc, const std::string& msg);
    bool unsupported(SourceLoc loc, const std::string& what);

    // CgShaderModelLayout.cpp: value sizes, which uniforms get registers, and where
    // parameters and varyings live
    static int flatSize(const Type& t);
    static int fieldOffset(const StructDecl& s, int field);
    static bool isSamplerBase(Base b);
    static void splitSemantic(const std::string& sem, std::string& base, int& index);  // "TEXCOORD3" -> ("TEXCOORD", 3)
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

    // CgShaderModelStatements.cpp
    void exec(const Stmt& s);
    void runStmts(const std::vector<std::unique_ptr<Stmt>>& list, size_t from);
    void loop(const Stmt& s);
    void branch(const Comp& cond, const std::function<void()>& whenTrue, const std::function<void()>& whenFalse);
    bool stopCondition(Comp& stop);
    VarDecl* pseudo(const char* name);
    Value& varValue(VarDecl* v);
    void kill(const Value& v);
    Value predicate();

    // CgShaderModelExpressions.cpp
    Value eval(const Expr& e);
    Value evalBinary(const Expr& e);
    Value evalAssign(const Expr& e);
    Value evalCall(const Expr& e);
    Value evalMember(const Expr& e);
    Value evalIndex(const Expr& e);
    Value convert(const Value& v, const Type& from, const Type& to);
    bool lvalue(const Expr& e, VarDecl*& var, std::vector<int>& at);
    void store(VarDecl* var, const std::vector<int>& at, const Value& v);

    // CgShaderModelBuiltins.cpp
    Value evalBuiltin(const Expr& e);
    Value evalTexture(const Expr& e, const std::string& name);
    Value mulBuiltin(const Value& a, const Type& at, const Value& b, const Type& bt);

    TranslationUnit& unit_;
    Diagnostics& diag_;
    const CompileOptions& opt_;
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
    std::set<int> texDone_;  // sampler stages already looked up

    struct Frame { VarDecl* returned; VarDecl* value; };
    struct Loop { VarDecl* broke; VarDecl* continued; size_t frame; };
    std::vector<Frame> frames_;
    std::vector<Loop> loops_;
    std::vector<std::pair<Comp, bool>> conditions_;  // enclosing conditions, for discard
    std::vector<std::unique_ptr<VarDecl>> pseudo_;
    int inlineDepth_ = 0;
    bool stopped_ = false;
};

}}  // namespace vorn::cg

#endif

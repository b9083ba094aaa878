// Writes a checked Cg unit as GLSL 1.20: the reachable functions, the uniforms, and
// a main() that binds the entry function's semantics to GL's built-in variables.
#ifndef VORN_CG_GLSL_WRITER_H
#define VORN_CG_GLSL_WRITER_H

#include "CgCompiler.h"
#include "CgUniformTree.h"

#include <map>
#include <set>
#include <sstream>

namespace vorn { namespace cg {

class GlslWriter {
public:
    GlslWriter(TranslationUnit& unit, Diagnostics& diag, const CompileOptions& options);
    bool write(FuncDecl& entry, CompileResult& result);

    // GLSL spelling of a type, without array brackets.
    static std::string typeName(const Type& t);

private:
    struct Binding {
        std::string glsl;  // built-in expression
        int size = 4;      // its vector size
        bool writable = true;
        std::string also;  // second built-in written with the same value (back colours)
    };

    void assignNames(FuncDecl& entry);
    std::string uniqueGlobal(const std::string& base);
    std::string uniformName(const std::string& name) const;
    static std::string sanitize(const std::string& name);

    std::string expr(const Expr& e, bool top = false);
    // one per kind of node, to keep the recursion's frames small
    std::string exprBinary(const Expr& e, bool top);
    std::string exprUnary(const Expr& e, bool top);
    std::string exprPostfix(const Expr& e, bool top);
    std::string exprAssign(const Expr& e, bool top);
    std::string exprTernary(const Expr& e, bool top);
    std::string exprCall(const Expr& e);
    std::string exprConstruct(const Expr& e);
    std::string exprMember(const Expr& e);
    std::string exprIndex(const Expr& e);
    std::string exprComma(const Expr& e);
    std::string convertExpr(const Expr& inner, const Type& to);
    std::string literal(const Expr& e, Base as);
    std::string builtinCall(const Expr& e);
    std::string textureCall(const Expr& e, const std::string& name);
    std::string arrayTextureCall(const Expr& e, const std::string& name, int dims, const std::string& variant);
    std::string helper(const std::string& name, const Type& t);
    std::string promote(const std::string& text, const Type& from, const Type& to);

    void stmt(const Stmt& s, int indent);
    void block(const Stmt& s, int indent);
    std::string declaration(const VarDecl& v);
    void function(const FuncDecl& f);
    void writeMain(FuncDecl& entry, CompileResult& result);

    bool bindInput(const std::string& semantic, Binding& b, SourceLoc loc, CompileResult& result);
    bool bindOutput(const std::string& semantic, Binding& b, SourceLoc loc);
    void readVarying(const std::string& target, const Type& t, const std::string& semantic, SourceLoc loc,
                     const std::string& cgPath, std::vector<ParamInfo>& info, CompileResult& result);
    void writeVarying(const std::string& source, const Type& t, const std::string& semantic, SourceLoc loc,
                      const std::string& cgPath, std::vector<ParamInfo>& info, bool isInOut);
    ParamInfo uniformInfo(const std::string& name, const std::string& glsl, const Type& t,
                          const std::string& semantic, bool global, bool referenced);
    bool evalConstant(const Expr& e, std::vector<float>& out) const;
    int bufferIndex(const VarDecl& v);
    int addToBuffer(const VarDecl& v, int index);
    void error(SourceLoc loc, const std::string& msg);

    TranslationUnit& unit_;
    Diagnostics& diag_;
    const CompileOptions& opt_;
    std::set<std::string> usedGlobalNames_;
    std::set<const VarDecl*> referenced_;
    std::map<std::string, std::string> helpers_;  // key: name+type, value: GLSL text
    std::vector<std::string> helperOrder_;
    std::map<int, std::string> blocks_;  // BUFFERn uniforms: block n's member declarations
    std::map<int, int> bufferSize_;
    std::map<const VarDecl*, std::pair<int, int>> bufferOffsets_;  // globals: block and offset
    bool needRect_ = false, needLod_ = false;
    int fragOutputs_ = 0;   // how many COLORn outputs, to pick gl_FragColor or gl_FragData
    bool fragDataUsed_ = false;
    bool writing_ = false;  // inside an assignment's target
    ParameterBound parameterBound_;
    std::ostringstream body_;
    std::ostringstream mainBody_;
};

}}  // namespace vorn::cg

#endif

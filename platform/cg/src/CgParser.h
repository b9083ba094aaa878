// Recursive-descent parser from preprocessed tokens to the syntax tree. The first
// syntax error ends parsing (later ones would mostly be its echoes).
#ifndef VORN_CG_PARSER_H
#define VORN_CG_PARSER_H

#include "CgAst.h"
#include "CgLexer.h"

#include <map>

namespace vorn { namespace cg {

// Parses a Cg type name ("float3", "half4x4", "sampler2D", ...); false if it is not one.
bool builtinTypeByName(const std::string& name, Type& out);

class Parser {
public:
    Parser(const std::vector<Token>& tokens, Diagnostics& diag);
    // Returns false after a syntax error (already reported).
    bool parse(TranslationUnit& unit);

private:
    struct SyntaxError {};

    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    bool isPunct(const char* p, size_t ahead = 0) const;
    bool isIdent(const char* name, size_t ahead = 0) const;
    bool accept(const char* p);
    void expect(const char* p);
    [[noreturn]] void fail(const std::string& what);
    [[noreturn]] void failAt(SourceLoc loc, const std::string& what);
    std::string expectIdent();

    bool startsType(size_t ahead = 0) const;
    bool isQualifier(size_t ahead = 0) const;
    Type parseType();
    int parseArraySize();
    long long constInt(const Expr& e, bool& ok) const;
    std::string parseSemantic();
    void skipAnnotation();

    void parseTopLevel(TranslationUnit& unit);
    bool skipOtherStage(TranslationUnit& unit);
    StructDecl* parseStruct(TranslationUnit& unit, const std::string& anonymousName = std::string());
    void parseFunctionRest(TranslationUnit& unit, const Type& ret, const std::string& name, SourceLoc loc);

    StmtPtr parseStatement();
    StmtPtr parseBlock();
    StmtPtr parseDeclStatement();
    void parseDeclarators(const Type& base, const VarDecl& quals, std::vector<VarPtr>& out, bool global);

    ExprPtr parseExpression();
    ExprPtr parseAssignment();
    ExprPtr parseInitializer();
    ExprPtr parseTernary();
    ExprPtr parseBinary(int minPrec);
    ExprPtr parseUnary();
    ExprPtr parsePostfix(ExprPtr e);
    ExprPtr parsePrimary();
    void parseArgs(Expr& call);
    // Records the height of a finished node; refuses trees too deep to walk safely.
    ExprPtr measured(ExprPtr e);

    // Every parsing loop takes a token each turn or stops with an error, so no
    // input can keep the parser in place.
    struct Progress {
        Parser& p;
        size_t at;
        explicit Progress(Parser& parser) : p(parser), at(parser.pos_) {}
        void check();
    };

    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser);
        ~DepthGuard() { --p.depth_; }
    };

    const std::vector<Token>& toks_;
    Diagnostics& diag_;
    size_t pos_ = 0;
    int depth_ = 0;
    std::map<std::string, const StructDecl*> structs_;
    std::map<std::string, Type> typedefs_;
    std::map<std::string, long long> constInts_;
};

}}  // namespace vorn::cg

#endif

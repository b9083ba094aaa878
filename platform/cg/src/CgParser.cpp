/*
 * Turns a preprocessed token vector into a TranslationUnit by recursive descent: parse() calls
 * parseTopLevel until the End token, and each top-level item goes to typedef, struct, function or
 * global-declarator parsing, which descend into statements and then expressions by precedence
 * level. The cursor pos_ is the main shared state, and lookahead through peek(n) never consumes
 * tokens. structs_, typedefs_ and constInts_ fill up as declarations are met, so a struct, typedef
 * or constant is only recognised after its declaration. Each struct, global and function is
 * appended to its list in the unit, and unit.order records its index there, keeping declaration
 * order. The first error is reported once and thrown as SyntaxError, which parse() catches.
 * DepthGuard, Progress and measured() keep hostile input from recursing without bound, looping in
 * place or building overly tall trees.
 */
#include "CgParser.h"

#include <cstdlib>
#include <cstring>

namespace vorn { namespace cg {

namespace {

// Counted by DepthGuard in parseBlock, parseStatement, parseInitializer, parseAssignment and
// parseUnary. A parenthesised sub-expression goes through parseAssignment and parseUnary again, so
// each level of parentheses costs at least two.
const int kMaxDepth = 256;        // nesting of statements and sub-expressions
// Left-associative chains such as a+b+c+... are built in parseBinary's loop without raising
// depth_, so this height limit, checked in measured(), is what bounds them.
const int kMaxExprHeight = 1000;  // any expression tree, long operator chains included

// Prefix match only: "fixed3" gives len 5 and Base::Fixed, and "integer" also matches with len 3.
// The caller must validate whatever follows. len and b are left untouched when nothing matches.
bool parseBaseName(const std::string& n, size_t& len, Base& b) {
    static const struct { const char* name; Base base; } bases[] = {
        {"float", Base::Float}, {"half", Base::Half}, {"fixed", Base::Fixed},
        {"int", Base::Int}, {"bool", Base::Bool},
    };
    for (const auto& e : bases) {
        size_t l = std::strlen(e.name);
        if (n.compare(0, l, e.name) == 0) {
            len = l;
            b = e.base;
            return true;
        }
    }
    return false;
}

// Words that isQualifier() accepts. Callers set flags for some of them and drop the rest after
// consuming them.
const char* const kQualifiers[] = {"uniform", "static", "const", "extern", "in", "out", "inout",
                                   "varying", "packed", "inline", "volatile", "shared"};

}  // namespace

// Exact names come first (void, string, the samplers). Otherwise a scalar base is followed by
// nothing, one digit 1-4, or "RxC" with both digits 1-4. For example, "half3x4" gives matrix(Half,
// 3, 4), while "float5" and "float0" return false.
bool builtinTypeByName(const std::string& n, Type& out) {
    if (n == "void") { out = Type::scalar(Base::Void); return true; }
    if (n == "string") { out = Type::scalar(Base::String); return true; }
    static const struct { const char* name; Base base; } samplers[] = {
        {"sampler", Base::Sampler}, {"sampler1D", Base::Sampler1D}, {"sampler2D", Base::Sampler2D},
        {"sampler3D", Base::Sampler3D}, {"samplerCUBE", Base::SamplerCube},
        {"samplerRECT", Base::SamplerRect}, {"sampler1DARRAY", Base::Sampler1DArray},
        {"sampler2DARRAY", Base::Sampler2DArray},
    };
    for (const auto& s : samplers)
        if (n == s.name) { out = Type::scalar(s.base); return true; }
    size_t len;
    Base b;
    if (!parseBaseName(n, len, b)) return false;
    std::string rest = n.substr(len);
    if (rest.empty()) { out = Type::scalar(b); return true; }
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
        out = Type::vector(b, rest[0] - '0');
        return true;
    }
    if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '1' && rest[0] <= '4' && rest[2] >= '1' &&
        rest[2] <= '4') {
        out = Type::matrix(b, rest[0] - '0', rest[2] - '0');
        return true;
    }
    return false;
}

// Increments before checking, so the failing level is already counted. The destructor decrements
// even while the SyntaxError from fail unwinds the stack.
Parser::DepthGuard::DepthGuard(Parser& parser) : p(parser) {
    if (++p.depth_ > kMaxDepth) p.fail("program nested too deeply");
}

Parser::Parser(const std::vector<Token>& tokens, Diagnostics& diag) : toks_(tokens), diag_(diag) {}

// Only nodes that have children pass through here. Height is the tallest child plus one, so
// children of height 2 and 5 give 6. An error is reported at this node's own location, not at the
// current token.
ExprPtr Parser::measured(ExprPtr e) {
    int h = 0;
    for (const ExprPtr& k : e->kids) h = k->height > h ? k->height : h;
    e->height = h + 1;
    if (e->height > kMaxExprHeight) failAt(e->loc, "expression too complex");
    return e;
}

// Requires a non-empty token vector whose last token is End. Any lookahead past the end sees that
// End, so scans stop there.
const Token& Parser::peek(size_t ahead) const {
    size_t i = pos_ + ahead;
    if (i >= toks_.size()) return toks_.back();  // always a Tok::End
    return toks_[i];
}

// Never moves past the last token, so next() at End keeps returning End. A loop that waits for a
// token that never comes would spin, which is why Progress checks exist.
const Token& Parser::next() {
    const Token& t = peek();
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
}

// The whole token text is compared, so "<" does not match a "<=" token and "-" does not match
// "--".
bool Parser::isPunct(const char* p, size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::Punct && t.text == p;
}

bool Parser::isIdent(const char* name, size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::Ident && t.text == name;
}

bool Parser::accept(const char* p) {
    if (isPunct(p)) {
        next();
        return true;
    }
    return false;
}

void Parser::expect(const char* p) {
    if (!accept(p)) fail(std::string("expected '") + p + "'");
}

// Reports at the current token's location.
void Parser::fail(const std::string& what) { failAt(peek().loc, what); }

// Fails if no token was consumed since this Progress was constructed, that is, during one loop
// turn.
void Parser::Progress::check() {
    if (p.pos_ == at) p.fail("no progress");
}

// The message always names the current token, even when loc points elsewhere, for example: syntax
// error at token "}": expected ';'. After reporting, it throws to parse().
void Parser::failAt(SourceLoc loc, const std::string& what) {
    const Token& t = peek();
    std::string msg = "syntax error";
    if (t.kind == Tok::End)
        msg += " at end of input";
    else
        msg += " at token \"" + t.text + "\"";
    msg += ": " + what;
    diag_.error(loc, 0, msg);
    throw SyntaxError();
}

// Accepts any identifier token, keywords such as "if" included.
std::string Parser::expectIdent() {
    if (peek().kind != Tok::Ident) fail("expected an identifier");
    return next().text;
}

bool Parser::isQualifier(size_t ahead) const {
    const Token& t = peek(ahead);
    if (t.kind != Tok::Ident) return false;
    for (const char* q : kQualifiers)
        if (t.text == q) return true;
    return false;
}

// Pure lookahead. Struct and typedef names count only once they are in structs_ or typedefs_, so
// use before declaration parses as an expression instead.
bool Parser::startsType(size_t ahead) const {
    const Token& t = peek(ahead);
    if (t.kind != Tok::Ident) return false;
    Type dummy;
    if (builtinTypeByName(t.text, dummy)) return true;
    if (t.text == "struct" || t.text == "vector" || t.text == "matrix" || t.text == "unsigned") return true;
    return structs_.count(t.text) || typedefs_.count(t.text);
}

// Reads one type and consumes its tokens. "unsigned" and "unsigned int" both become plain Int. For
// "matrix<half,2,3>" the loop reads two dimensions, giving matrix(Half, 2, 3), and for
// "vector<float,3>" it reads one. strtol with base 0 also accepts hex or octal dimension literals.
// "struct X" requires X to be declared already. Every other path ends in fail, which does not
// return.
Type Parser::parseType() {
    const Token& t = peek();
    if (t.kind != Tok::Ident) fail("expected a type");
    Type ty;
    if (t.text == "unsigned") {
        next();
        if (isIdent("int")) next();
        return Type::scalar(Base::Int);
    }
    if (t.text == "vector" || t.text == "matrix") {
        bool isMat = t.text == "matrix";
        next();
        expect("<");
        std::string bn = expectIdent();
        Type b;
        if (!builtinTypeByName(bn, b) || !b.isScalar()) fail("expected a scalar type");
        int dims[2] = {1, 1};
        for (int d = 0; d < (isMat ? 2 : 1); ++d) {
            expect(",");
            if (peek().kind != Tok::IntLit) fail("expected a dimension");
            long v = std::strtol(next().text.c_str(), nullptr, 0);
            if (v < 1 || v > 4) fail("dimension must be 1 to 4");
            dims[d] = static_cast<int>(v);
        }
        expect(">");
        return isMat ? Type::matrix(b.base, dims[0], dims[1]) : Type::vector(b.base, dims[0]);
    }
    if (t.text == "struct") {
        next();
        std::string name = expectIdent();
        auto it = structs_.find(name);
        if (it == structs_.end()) fail("unknown struct \"" + name + "\"");
        ty.base = Base::Struct;
        ty.st = it->second;
        return ty;
    }
    if (builtinTypeByName(t.text, ty)) {
        next();
        return ty;
    }
    auto st = structs_.find(t.text);
    if (st != structs_.end()) {
        next();
        ty.base = Base::Struct;
        ty.st = st->second;
        return ty;
    }
    auto td = typedefs_.find(t.text);
    if (td != typedefs_.end()) {
        next();
        return td->second;
    }
    fail("expected a type");
}

// Folds integer expressions built from literals, known const ints, unary +/- and + - * / %. ok is
// sticky: once false, every call returns 0. Binary operands are limited to ±1000000, so a*b stays
// below 10^12 and cannot overflow. For "const int N = 4; float a[N*2];", N folds to 4 and the
// product to 8. Division or modulo by zero counts as not constant.
long long Parser::constInt(const Expr& e, bool& ok) const {
    if (!ok) return 0;
    switch (e.kind) {
    case Expr::Literal:
        if (e.literalFloat || e.text == "true" || e.text == "false") break;
        // strtoll with base 0 reads "010" as octal 8 and "0x10" as 16.
        return static_cast<long long>(std::strtoll(e.text.c_str(), nullptr, 0));
    case Expr::Ident: {
        auto it = constInts_.find(e.text);
        if (it != constInts_.end()) return it->second;
        break;
    }
    case Expr::Unary:
        if (e.text == "-") return -constInt(*e.kids[0], ok);
        if (e.text == "+") return constInt(*e.kids[0], ok);
        break;
    case Expr::Binary: {
        long long a = constInt(*e.kids[0], ok), b = constInt(*e.kids[1], ok);
        if (!ok) return 0;
        if (a > 1000000 || a < -1000000 || b > 1000000 || b < -1000000) break;
        if (e.text == "+") return a + b;
        if (e.text == "-") return a - b;
        if (e.text == "*") return a * b;
        if ((e.text == "/" || e.text == "%") && b != 0) return e.text == "/" ? a / b : a % b;
        break;
    }
    default:
        break;
    }
    ok = false;
    return 0;
}

// The brackets must hold a constant from 1 to 65536, for example [N*2] with N a known const int. A
// second bracket right after is rejected here, so no type ever carries two dimensions. Errors
// point at the '['.
int Parser::parseArraySize() {
    SourceLoc loc = peek().loc;
    expect("[");
    if (isPunct("]")) failAt(loc, "array size required");
    ExprPtr e = parseExpression();
    expect("]");
    bool ok = true;
    long long v = constInt(*e, ok);
    if (!ok) failAt(loc, "array size must be a constant integer");
    if (v < 1 || v > 65536) failAt(loc, "invalid array size");
    if (isPunct("[")) failAt(loc, "arrays of arrays are not supported");
    return static_cast<int>(v);
}

// Several ": part" clauses may follow. The first plain part wins, and register(sN) sets TEXUNITN
// only if nothing was set before it. The result is upper-cased. So ": TEXCOORD[2]" gives
// "TEXCOORD2", ": register(s3)" gives "TEXUNIT3", and ": state.matrix.mvp" gives
// "STATE.MATRIX.MVP". ": register(c0)" leaves the semantic empty.
std::string Parser::parseSemantic() {
    // ": NAME", ": register(c0)", ": state.matrix.mvp", ": TEXUNIT0", possibly several
    std::string sem;
    while (accept(":")) {
        std::string part = expectIdent();
        if (accept("[")) {  // BUFFER[3] is BUFFER3
            if (peek().kind != Tok::IntLit) fail("expected a semantic index");
            long index = std::strtol(next().text.c_str(), nullptr, 0);
            if (index < 0 || index > 255) fail("semantic index out of range");
            part += std::to_string(index);
            expect("]");
        }
        if (accept("(")) {
            // register(sN) on a sampler picks its texture unit; other registers do not matter here
            std::string reg;
            while (!isPunct(")") && peek().kind != Tok::End) reg += next().text;
            expect(")");
            if (part == "register" && reg.size() > 1 && (reg[0] == 's' || reg[0] == 'S') &&
                reg.find_first_not_of("0123456789", 1) == std::string::npos && sem.empty())
                sem = "TEXUNIT" + reg.substr(1);
            // A register clause never takes part in dotted-path parsing and never reaches the
            // "first part wins" assignment below.
            continue;
        }
        while (accept(".")) {
            part += ".";
            part += expectIdent();
            if (accept("[")) {
                // The index inside a dotted path is any single token, copied verbatim.
                part += "[" + next().text + "]";
                expect("]");
            }
        }
        if (sem.empty()) sem = part;
    }
    for (char& c : sem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return sem;
}

// Skips an optional <...> annotation and counts nested '<' and '>' tokens. If End arrives first it
// simply stops, and the next expect reports the error.
void Parser::skipAnnotation() {
    if (!isPunct("<")) return;
    next();
    int depth = 1;
    while (depth > 0 && peek().kind != Tok::End) {
        if (isPunct("<")) ++depth;
        if (isPunct(">")) --depth;
        next();
    }
}

// Each top-level item must consume at least one token. After an error, unit may hold the items
// parsed so far.
bool Parser::parse(TranslationUnit& unit) {
    try {
        while (peek().kind != Tok::End) {
            Progress step(*this);
            parseTopLevel(unit);
            step.check();
        }
        return true;
    } catch (const SyntaxError&) {
        return false;
    }
}

// The current token must be 'struct'. When anonymousName is given, no tag is read and that name is
// used. The name is checked against structs and typedefs before the body, but it is registered in
// structs_ only after the closing brace.
StructDecl* Parser::parseStruct(TranslationUnit& unit, const std::string& anonymousName) {
    SourceLoc loc = next().loc;  // 'struct'
    auto sd = std::make_unique<StructDecl>();
    sd->loc = loc;
    sd->name = anonymousName.empty() ? expectIdent() : anonymousName;
    if (structs_.count(sd->name) || typedefs_.count(sd->name)) failAt(loc, "redefinition of \"" + sd->name + "\"");
    StructDecl* raw = sd.get();
    expect("{");
    while (!accept("}")) {
        Progress step(*this);
        // Member qualifiers are consumed and discarded. quals stays default, so members carry no
        // qualifier flags.
        VarDecl quals;
        while (isQualifier()) next();
        Type t = parseType();
        if (t.base == Base::Struct && t.st == raw) fail("a struct cannot contain itself");
        std::vector<VarPtr> members;
        parseDeclarators(t, quals, members, false);
        for (VarPtr& m : members) {
            if (m->init) failAt(m->loc, "struct members cannot have initializers");
            for (const VarPtr& o : raw->members)
                if (o->name == m->name) failAt(m->loc, "duplicate member \"" + m->name + "\"");
            // hasSampler propagates outward, so a struct holding a struct that holds a sampler is
            // marked too.
            if (m->type.base >= Base::Sampler && m->type.base <= Base::SamplerRect) raw->hasSampler = true;
            if (m->type.base == Base::Struct && m->type.st->hasSampler) raw->hasSampler = true;
            raw->members.push_back(std::move(m));
        }
        expect(";");
        step.check();
    }
    // A struct whose braces hold no members is rejected here.
    if (raw->members.empty()) failAt(loc, "empty struct");
    structs_[raw->name] = raw;
    // The index is taken before push_back, so it is the new struct's position in unit.structs.
    unit.order.push_back({TopItem::StructItem, unit.structs.size()});
    unit.structs.push_back(std::move(sd));
    return raw;
}

// A geometry or tessellation function (a primitive or patch qualifier first, or
// AttribArray/InputPatch/OutputPatch parameters) is skipped whole, so the vertex and
// fragment entries beside it still compile.
bool Parser::skipOtherStage(TranslationUnit& unit) {
    // Leading primitive or patch words. Any word containing "PATCH" selects tessellation, and the
    // others select geometry.
    static const char* const leading[] = {"POINT", "LINE", "LINE_ADJ", "TRIANGLE", "TRIANGLE_ADJ",
                                          "TRIANGLE_PATCH", "QUAD_PATCH", "ISOLINE_PATCH"};
    const Token& first = peek();
    if (first.kind != Tok::Ident) return false;
    std::string kind;
    for (const char* l : leading)
        if (first.text == l) kind = std::string(l).find("PATCH") != std::string::npos ? "tessellation" : "geometry";
    // Scans ahead without consuming to the first ';' or '{'. The function name is the identifier
    // just before the first '('. For "TRIANGLE void main(AttribArray<float4> p)", kind is geometry
    // and name is main. Nothing is consumed if this is not such a function.
    size_t end = 0;
    std::string name;
    for (size_t i = 0; peek(i).kind != Tok::End; ++i) {
        if (isPunct(";", i) || isPunct("{", i)) {
            end = i;
            break;
        }
        if (isPunct("(", i) && name.empty() && i > 0 && peek(i - 1).kind == Tok::Ident) name = peek(i - 1).text;
        if (peek(i).kind == Tok::Ident && isPunct("<", i + 1)) {
            if (peek(i).text == "AttribArray" && kind.empty()) kind = "geometry";
            if ((peek(i).text == "InputPatch" || peek(i).text == "OutputPatch") && kind.empty()) kind = "tessellation";
        }
    }
    if (kind.empty() || name.empty()) return false;
    SourceLoc loc = first.loc;
    // Nothing ends the declaration: skipping nothing would leave us here for ever.
    if (end == 0)
        failAt(loc, "unterminated " + kind + " function \"" + name + "\"");
    // Jumps to the terminator. A '{' body is then skipped by brace matching, and a prototype's ';'
    // is consumed.
    pos_ += end;
    if (accept("{")) {
        int depth = 1;
        while (depth > 0 && peek().kind != Tok::End) {
            if (isPunct("{")) ++depth;
            if (isPunct("}")) --depth;
            next();
        }
    } else {
        accept(";");
    }
    unit.skipped.push_back({name, kind, loc});
    return true;
}

// Order of tries: a stray ';', a skipped geometry or tessellation function, typedef, qualifiers,
// an inline struct definition, then a type and a name that decide between a function and variable
// declarators.
void Parser::parseTopLevel(TranslationUnit& unit) {
    if (accept(";")) return;
    if (skipOtherStage(unit)) return;
    if (isIdent("typedef")) {
        next();
        // Matches "typedef struct {" and "typedef struct Tag {". Other typedefs of a struct type
        // fall through to parseType below.
        if (isIdent("struct") && (isPunct("{", 1) || (peek(1).kind == Tok::Ident && isPunct("{", 2)))) {
            // typedef struct [Tag] { ... } Name;  an untagged struct takes the typedef's name
            std::string name;
            // For an untagged struct, looks ahead to the matching '}' and takes the identifier
            // after it as the struct's name. So "typedef struct { float a; } V;" defines struct V,
            // and no separate alias is needed.
            if (isPunct("{", 1)) {
                int depth = 0;
                size_t i = 1;
                for (; peek(i).kind != Tok::End; ++i) {
                    if (isPunct("{", i)) ++depth;
                    if (isPunct("}", i) && --depth == 0) break;
                }
                if (peek(i + 1).kind != Tok::Ident) fail("expected a name for the typedef'd struct");
                name = peek(i + 1).text;
            }
            StructDecl* sd = parseStruct(unit, name);
            std::string alias = expectIdent();
            expect(";");
            // For a tagged struct whose alias differs, the alias is added as a typedef. When the
            // alias equals the tag, nothing more is needed.
            if (alias != sd->name) {
                if (structs_.count(alias) || typedefs_.count(alias)) fail("redefinition of \"" + alias + "\"");
                Type t;
                t.base = Base::Struct;
                t.st = sd;
                typedefs_[alias] = t;
            }
            return;
        }
        // A plain typedef may carry one array size, as in "typedef float W[4];".
        Type t = parseType();
        std::string name = expectIdent();
        if (isPunct("[")) t.arraySize = parseArraySize();
        expect(";");
        typedefs_[name] = t;
        return;
    }
    VarDecl quals;
    quals.isGlobal = true;
    bool anyQual = false;
    while (isQualifier()) {
        const std::string& q = next().text;
        anyQual = true;
        if (q == "uniform") quals.isUniform = true;
        else if (q == "static") quals.isStatic = true;
        else if (q == "const") quals.isConst = true;
        else if (q == "extern") quals.isExtern = true;
    }
    Type t;
    // "struct Tag {" at top level defines the struct. It may be followed by ';' alone or by
    // declarators of that type, as in "struct L { float3 p; } lights[4];".
    if (isIdent("struct") && peek(1).kind == Tok::Ident && (isPunct("{", 2))) {
        StructDecl* sd = parseStruct(unit);
        t.base = Base::Struct;
        t.st = sd;
        if (accept(";")) return;
        if (startsType() || isQualifier()) fail("expected ';' after the definition of struct \"" + sd->name + "\"");
    } else {
        t = parseType();
    }
    (void)anyQual;
    SourceLoc loc = peek().loc;
    std::string name = expectIdent();
    if (isPunct("(")) {
        parseFunctionRest(unit, t, name, loc);
        return;
    }
    // Steps back one token so parseDeclarators reads the name itself. expectIdent just advanced
    // over it, because an identifier is never the final End token.
    pos_--;  // back to the name: parse as declarators
    std::vector<VarPtr> vars;
    parseDeclarators(t, quals, vars, true);
    expect(";");
    for (VarPtr& v : vars) {
        // Only const scalar ints with a foldable initializer are recorded. Later array sizes may
        // then use them, as in "const int N = 4; float w[N];".
        if (v->isConst && v->init && v->type.isScalar() && v->type.base == Base::Int) {
            bool ok = true;
            long long c = constInt(*v->init, ok);
            if (ok) constInts_[v->name] = c;
        }
        unit.order.push_back({TopItem::VarItem, unit.globals.size()});
        unit.globals.push_back(std::move(v));
    }
}

// The cursor must be at '('. "(void)" means no parameters. A parameter default uses
// parseAssignment so that commas still separate parameters. A prototype ending in ';' leaves body
// null.
void Parser::parseFunctionRest(TranslationUnit& unit, const Type& ret, const std::string& name, SourceLoc loc) {
    auto fd = std::make_unique<FuncDecl>();
    fd->name = name;
    fd->returnType = ret;
    fd->loc = loc;
    expect("(");
    if (isIdent("void") && isPunct(")", 1)) next();
    if (!isPunct(")")) {
        do {
            auto p = std::make_unique<VarDecl>();
            p->isParam = true;
            bool sawIn = false;
            while (isQualifier()) {
                const std::string& q = next().text;
                if (q == "uniform") p->isUniform = true;
                else if (q == "const") p->isConst = true;
                else if (q == "in") sawIn = true;
                else if (q == "out") { p->isOut = true; p->isIn = false; }
                else if (q == "inout") { p->isOut = true; p->isIn = true; }
            }
            (void)sawIn;
            p->type = parseType();
            p->loc = peek().loc;
            p->name = expectIdent();
            if (isPunct("[")) {
                if (p->type.isArray()) fail("arrays of arrays are not supported");
                p->type.arraySize = parseArraySize();
            }
            p->semantic = parseSemantic();
            skipAnnotation();
            if (accept("=")) p->init = parseAssignment();
            if (p->type.isVoid()) failAt(p->loc, "parameter of type void");
            fd->params.push_back(std::move(p));
        } while (accept(","));
    }
    expect(")");
    // A semantic after ')' belongs to the return value.
    fd->returnSemantic = parseSemantic();
    skipAnnotation();
    if (!accept(";")) {
        if (!isPunct("{")) fail("expected a function body");
        fd->body = parseBlock();
    }
    unit.order.push_back({TopItem::FuncItem, unit.funcs.size()});
    unit.funcs.push_back(std::move(fd));
}

// Each declarator copies the shared qualifier flags and base type, then may add its own single
// array size, semantic, annotation and initializer. void is rejected after the whole declarator is
// parsed, so the error points at its name.
void Parser::parseDeclarators(const Type& base, const VarDecl& quals, std::vector<VarPtr>& out, bool global) {
    do {
        auto v = std::make_unique<VarDecl>();
        v->isUniform = quals.isUniform;
        v->isStatic = quals.isStatic;
        v->isConst = quals.isConst;
        v->isExtern = quals.isExtern;
        v->isGlobal = global;
        v->type = base;
        v->loc = peek().loc;
        v->name = expectIdent();
        if (isPunct("[")) {
            if (v->type.isArray()) fail("arrays of arrays are not supported");
            v->type.arraySize = parseArraySize();
        }
        v->semantic = parseSemantic();
        skipAnnotation();
        if (accept("=")) v->init = parseInitializer();
        if (v->type.isVoid()) failAt(v->loc, "variable of type void");
        out.push_back(std::move(v));
    } while (accept(","));
}

// Braces nest recursively and are bounded by DepthGuard. "{}" gives an empty list, and a trailing
// comma is allowed: in "{1, 2,}" the comma is accepted and then '}' ends the loop.
ExprPtr Parser::parseInitializer() {
    if (!isPunct("{")) return parseAssignment();
    DepthGuard g(*this);
    auto list = std::make_unique<Expr>(Expr::InitList, next().loc);
    while (!isPunct("}")) {
        Progress step(*this);
        list->kids.push_back(parseInitializer());
        step.check();
        if (!accept(",")) break;
    }
    expect("}");
    return measured(std::move(list));
}

// The End check comes before Progress, so a missing '}' is reported as such instead of as "no
// progress".
StmtPtr Parser::parseBlock() {
    DepthGuard g(*this);
    auto b = std::make_unique<Stmt>(Stmt::Block, peek().loc);
    expect("{");
    while (!accept("}")) {
        if (peek().kind == Tok::End) fail("missing '}'");
        Progress step(*this);
        b->stmts.push_back(parseStatement());
        step.check();
    }
    return b;
}

// Leaves the ';' for the caller, because the for-init shares this code with ordinary statements.
// Only const, static and uniform set flags here.
StmtPtr Parser::parseDeclStatement() {
    auto s = std::make_unique<Stmt>(Stmt::Decl, peek().loc);
    VarDecl quals;
    while (isQualifier()) {
        const std::string& q = next().text;
        if (q == "const") quals.isConst = true;
        else if (q == "static") quals.isStatic = true;
        else if (q == "uniform") quals.isUniform = true;
    }
    Type t = parseType();
    parseDeclarators(t, quals, s->decls, false);
    return s;
}

// Keywords are plain identifiers matched by text. A type name followed by '(' is a constructor
// expression, not a declaration: "float3 v;" declares, while "float3(1,2,3).x;" is an expression
// statement.
StmtPtr Parser::parseStatement() {
    DepthGuard g(*this);
    SourceLoc loc = peek().loc;
    if (isPunct("{")) return parseBlock();
    if (accept(";")) return std::make_unique<Stmt>(Stmt::Empty, loc);
    const Token& t = peek();
    if (t.kind == Tok::Ident) {
        const std::string& w = t.text;
        if (w == "if") {
            next();
            auto s = std::make_unique<Stmt>(Stmt::If, loc);
            expect("(");
            s->expr = parseExpression();
            expect(")");
            s->then = parseStatement();
            if (isIdent("else")) {
                next();
                s->otherwise = parseStatement();
            }
            return s;
        }
        if (w == "while") {
            next();
            auto s = std::make_unique<Stmt>(Stmt::While, loc);
            expect("(");
            s->expr = parseExpression();
            expect(")");
            s->then = parseStatement();
            return s;
        }
        if (w == "do") {
            next();
            auto s = std::make_unique<Stmt>(Stmt::Do, loc);
            s->then = parseStatement();
            if (!isIdent("while")) fail("expected 'while'");
            next();
            expect("(");
            s->expr = parseExpression();
            expect(")");
            expect(";");
            return s;
        }
        if (w == "for") {
            next();
            auto s = std::make_unique<Stmt>(Stmt::For, loc);
            expect("(");
            if (!accept(";")) {
                // The same declaration-or-expression rule as ordinary statements applies. Each of
                // the three clauses is optional, so "for(;;)" leaves init, expr and step empty.
                if (isQualifier() || (startsType() && !isPunct("(", 1))) {
                    s->init = parseDeclStatement();
                } else {
                    s->init = std::make_unique<Stmt>(Stmt::ExprS, peek().loc);
                    s->init->expr = parseExpression();
                }
                expect(";");
            }
            if (!isPunct(";")) s->expr = parseExpression();
            expect(";");
            if (!isPunct(")")) s->step = parseExpression();
            expect(")");
            s->then = parseStatement();
            return s;
        }
        if (w == "break" || w == "continue" || w == "discard") {
            next();
            expect(";");
            return std::make_unique<Stmt>(w == "break" ? Stmt::Break : w == "continue" ? Stmt::Continue
                                                                                          : Stmt::Discard,
                                          loc);
        }
        if (w == "return") {
            next();
            auto s = std::make_unique<Stmt>(Stmt::Return, loc);
            if (!isPunct(";")) s->expr = parseExpression();
            expect(";");
            return s;
        }
        if (w == "else") fail("'else' without 'if'");
        if (isQualifier() || (startsType() && !isPunct("(", 1))) {
            StmtPtr s = parseDeclStatement();
            expect(";");
            return s;
        }
    }
    auto s = std::make_unique<Stmt>(Stmt::ExprS, loc);
    s->expr = parseExpression();
    expect(";");
    return s;
}

// All comma operands go into one flat Comma node, so "a, b, c" gives three children.
ExprPtr Parser::parseExpression() {
    ExprPtr e = parseAssignment();
    if (isPunct(",")) {
        auto c = std::make_unique<Expr>(Expr::Comma, e->loc);
        c->kids.push_back(std::move(e));
        while (accept(",")) c->kids.push_back(parseAssignment());
        return measured(std::move(c));
    }
    return e;
}

// Right-associative through recursion: "a = b = c" becomes Assign(a, Assign(b, c)). Whether the
// left side is assignable is not checked here.
ExprPtr Parser::parseAssignment() {
    DepthGuard g(*this);
    ExprPtr lhs = parseTernary();
    static const char* ops[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};
    for (const char* op : ops) {
        if (isPunct(op)) {
            auto a = std::make_unique<Expr>(Expr::Assign, peek().loc);
            a->text = op;
            next();
            a->kids.push_back(std::move(lhs));
            a->kids.push_back(parseAssignment());
            return measured(std::move(a));
        }
    }
    return lhs;
}

// Both branches use parseAssignment, so "c ? x : d ? y : z" nests in the false branch.
ExprPtr Parser::parseTernary() {
    ExprPtr c = parseBinary(0);
    if (isPunct("?")) {
        auto t = std::make_unique<Expr>(Expr::Ternary, peek().loc);
        next();
        t->kids.push_back(std::move(c));
        t->kids.push_back(parseAssignment());
        expect(":");
        t->kids.push_back(parseAssignment());
        return measured(std::move(t));
    }
    return c;
}

namespace {
// The row index is the precedence, and higher binds tighter: "||" is 0 and "*" is 9. Rows are
// padded with null pointers, which the o check skips.
int binaryPrec(const Token& t) {
    if (t.kind != Tok::Punct) return -1;
    static const char* levels[][4] = {{"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="},
                                      {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
                                      {"*", "/", "%"}};
    for (int l = 0; l < 10; ++l)
        for (const char* o : levels[l])
            if (o && t.text == o) return l;
    return -1;
}
}  // namespace

// Precedence climbing. The right operand is parsed with p+1, so equal operators group to the left:
// "a-b-c" is (a-b)-c. For "a+b*c", + has level 8, and the recursive call at minimum 9 takes b,
// then * at level 9, giving a+(b*c).
ExprPtr Parser::parseBinary(int minPrec) {
    ExprPtr lhs = parseUnary();
    while (true) {
        int p = binaryPrec(peek());
        if (p < 0 || p < minPrec) break;
        auto b = std::make_unique<Expr>(Expr::Binary, peek().loc);
        b->text = next().text;
        b->kids.push_back(std::move(lhs));
        b->kids.push_back(parseBinary(p + 1));
        lhs = measured(std::move(b));
    }
    return lhs;
}

// Prefix operators recurse, so "- -x" nests two Unary nodes.
ExprPtr Parser::parseUnary() {
    DepthGuard g(*this);
    SourceLoc loc = peek().loc;
    static const char* ops[] = {"-", "+", "!", "~", "++", "--"};
    for (const char* op : ops) {
        if (isPunct(op)) {
            next();
            auto u = std::make_unique<Expr>(Expr::Unary, loc);
            u->text = op;
            u->kids.push_back(parseUnary());
            return measured(std::move(u));
        }
    }
    // cast: '(' type ')' unary
    if (isPunct("(") && startsType(1)) {
        size_t save = pos_;
        next();
        Type t = parseType();
        if (isPunct("[")) t.arraySize = parseArraySize();
        if (accept(")")) {
            auto c = std::make_unique<Expr>(Expr::Cast, loc);
            c->type = t;
            c->kids.push_back(parseUnary());
            return measured(std::move(c));
        }
        pos_ = save;
    }
    return parsePostfix(parsePrimary());
}

// Arguments use parseAssignment so commas separate them. "()" gives no arguments.
void Parser::parseArgs(Expr& call) {
    expect("(");
    if (!accept(")")) {
        do {
            call.kids.push_back(parseAssignment());
        } while (accept(","));
        expect(")");
    }
}

// A parenthesised expression returns its inner node without a wrapper node. A type name (other
// than "struct") starts a constructor and must be followed by '('. Other identifiers become a Call
// when followed by '(' and an Ident otherwise.
ExprPtr Parser::parsePrimary() {
    const Token& t = peek();
    SourceLoc loc = t.loc;
    if (t.kind == Tok::IntLit || t.kind == Tok::FloatLit) {
        auto e = std::make_unique<Expr>(Expr::Literal, loc);
        e->literalFloat = t.kind == Tok::FloatLit;
        e->text = next().text;
        return e;
    }
    if (accept("(")) {
        ExprPtr e = parseExpression();
        expect(")");
        return e;
    }
    if (t.kind == Tok::Ident) {
        if (t.text == "true" || t.text == "false") {
            auto e = std::make_unique<Expr>(Expr::Literal, loc);
            e->text = next().text;
            return e;
        }
        if (startsType() && t.text != "struct") {
            // constructor: type(args)
            Type ty = parseType();
            if (!isPunct("(")) fail("expected '(' after type name");
            auto c = std::make_unique<Expr>(Expr::Construct, loc);
            c->type = ty;
            parseArgs(*c);
            return measured(std::move(c));
        }
        std::string name = next().text;
        if (isPunct("(")) {
            auto c = std::make_unique<Expr>(Expr::Call, loc);
            c->text = name;
            parseArgs(*c);
            return measured(std::move(c));
        }
        auto e = std::make_unique<Expr>(Expr::Ident, loc);
        e->text = name;
        return e;
    }
    fail("expected an expression");
}

// Applies postfix operators left to right, so "a[i].xyz++" becomes Postfix(Member(Index(a, i))).
// Swizzles are Member nodes holding their letters as text.
ExprPtr Parser::parsePostfix(ExprPtr e) {
    while (true) {
        SourceLoc loc = peek().loc;
        if (accept("[")) {
            auto ix = std::make_unique<Expr>(Expr::Index, loc);
            ix->kids.push_back(std::move(e));
            ix->kids.push_back(parseExpression());
            expect("]");
            e = measured(std::move(ix));
        } else if (accept(".")) {
            auto m = std::make_unique<Expr>(Expr::Member, loc);
            m->text = expectIdent();
            m->kids.push_back(std::move(e));
            e = measured(std::move(m));
        } else if (isPunct("++") || isPunct("--")) {
            auto p = std::make_unique<Expr>(Expr::Postfix, loc);
            p->text = next().text;
            p->kids.push_back(std::move(e));
            e = measured(std::move(p));
        } else {
            return e;
        }
    }
}

}}  // namespace vorn::cg

#include "CgPreprocessor.h"

#include <cstdlib>
#include <memory>

namespace vorn { namespace cg {

namespace {

const size_t kExpansionBudget = 2000000;  // tokens produced by macros, per unit
const int kMaxIncludeDepth = 32;

bool isPunct(const Token& t, const char* p) { return t.kind == Tok::Punct && t.text == p; }

std::string dirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string spell(const std::vector<Token>& toks) {
    std::string s;
    for (size_t i = 0; i < toks.size(); ++i) {
        if (i && toks[i].spaceBefore) s += ' ';
        if (toks[i].kind == Tok::String) {
            s += '"';
            s += toks[i].text;
            s += '"';
        } else {
            s += toks[i].text;
        }
    }
    return s;
}

// Integer expression of #if, over already expanded tokens.
class CondParser {
public:
    CondParser(const std::vector<Token>& t, Diagnostics& d, SourceLoc loc) : t_(t), d_(d), loc_(loc) {}
    long long parse() {
        long long v = ternary(0);
        if (!failed_ && pos_ < t_.size()) fail("unexpected tokens in #if expression");
        return failed_ ? 0 : v;
    }
    bool failed() const { return failed_; }

private:
    void fail(const char* m) {
        if (!failed_) d_.error(loc_, 1006, m);
        failed_ = true;
    }
    bool accept(const char* p) {
        if (pos_ < t_.size() && isPunct(t_[pos_], p)) {
            ++pos_;
            return true;
        }
        return false;
    }
    long long ternary(int depth) {
        if (depth > 200) {
            fail("#if expression too deep");
            return 0;
        }
        long long c = binary(0, depth);
        if (accept("?")) {
            long long a = ternary(depth + 1);
            if (!accept(":")) fail("expected ':' in #if expression");
            long long b = ternary(depth + 1);
            return c ? a : b;
        }
        return c;
    }
    static int prec(const std::string& op) {
        static const char* levels[][4] = {{"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="},
                                          {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
                                          {"*", "/", "%"}};
        for (int l = 0; l < 10; ++l)
            for (const char* o : levels[l])
                if (o && op == o) return l;
        return -1;
    }
    long long binary(int minPrec, int depth) {
        long long lhs = unary(depth);
        while (!failed_ && pos_ < t_.size() && t_[pos_].kind == Tok::Punct) {
            std::string op = t_[pos_].text;
            int p = prec(op);
            if (p < 0 || p < minPrec) break;
            ++pos_;
            long long rhs = binary(p + 1, depth);
            lhs = apply(op, lhs, rhs);
        }
        return lhs;
    }
    long long apply(const std::string& op, long long a, long long b) {
        unsigned long long ua = static_cast<unsigned long long>(a), ub = static_cast<unsigned long long>(b);
        if (op == "||") return a || b;
        if (op == "&&") return a && b;
        if (op == "|") return a | b;
        if (op == "^") return a ^ b;
        if (op == "&") return a & b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        if (op == "<<") return static_cast<long long>(ua << (ub & 63));
        if (op == ">>") return static_cast<long long>(ua >> (ub & 63));
        if (op == "+") return static_cast<long long>(ua + ub);
        if (op == "-") return static_cast<long long>(ua - ub);
        if (op == "*") return static_cast<long long>(ua * ub);
        if (b == 0 || (a == (-9223372036854775807LL - 1) && b == -1)) {
            fail("division by zero in #if expression");
            return 0;
        }
        return op == "/" ? a / b : a % b;
    }
    long long unary(int depth) {
        if (depth > 200) {
            fail("#if expression too deep");
            return 0;
        }
        if (pos_ >= t_.size()) {
            fail("incomplete #if expression");
            return 0;
        }
        const Token& t = t_[pos_];
        if (accept("!")) return !unary(depth + 1);
        if (accept("-")) return static_cast<long long>(0ULL - static_cast<unsigned long long>(unary(depth + 1)));
        if (accept("+")) return unary(depth + 1);
        if (accept("~")) return ~unary(depth + 1);
        if (accept("(")) {
            long long v = ternary(depth + 1);
            if (!accept(")")) fail("missing ')' in #if expression");
            return v;
        }
        if (t.kind == Tok::IntLit) {
            ++pos_;
            return static_cast<long long>(std::strtoull(t.text.c_str(), nullptr, 0));
        }
        if (t.kind == Tok::Ident) {  // what is left after expansion counts as 0
            ++pos_;
            return t.text == "true" ? 1 : 0;
        }
        fail("invalid token in #if expression");
        return 0;
    }

    const std::vector<Token>& t_;
    Diagnostics& d_;
    SourceLoc loc_;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace

Preprocessor::Preprocessor(Diagnostics& diag, FileReader reader) : diag_(diag), reader_(std::move(reader)) {}

void Preprocessor::define(const std::string& nameAndValue) {
    size_t eq = nameAndValue.find('=');
    std::string text = "#define " + (eq == std::string::npos ? nameAndValue + " 1"
                                                              : nameAndValue.substr(0, eq) + " " +
                                                                    nameAndValue.substr(eq + 1));
    Diagnostics scratch;
    scratch.addFile("<command line>");
    std::vector<Token> toks = lexSource(text, 0, scratch);
    if (toks.size() >= 2) doDefine(toks);
}

std::vector<Token> Preprocessor::run(const std::string& source, const std::string& fileName) {
    out_.clear();
    expansionBudget_ = kExpansionBudget;
    processFile(source, fileName, 0);
    Token end;
    end.kind = Tok::End;
    end.loc = out_.empty() ? SourceLoc{0, 1} : out_.back().loc;
    out_.push_back(end);
    return std::move(out_);
}

void Preprocessor::emit(const Token& t) {
    Token c = t;
    c.loc.line += lineDelta_;
    if (lineFile_ >= 0) c.loc.file = lineFile_;
    out_.push_back(std::move(c));
}

void Preprocessor::processFile(const std::string& text, const std::string& name, int depth) {
    int file = diag_.addFile(name);
    std::vector<Token> toks = lexSource(text, file, diag_);
    std::vector<Cond> conds;
    std::vector<Token> pending;  // ordinary tokens waiting for macro expansion
    auto flush = [&]() {
        if (pending.empty()) return;
        std::vector<Token> expanded = expand(pending, {});
        for (const Token& t : expanded) emit(t);
        pending.clear();
    };
    size_t i = 0;
    while (i < toks.size() && !diag_.tooMany()) {
        bool active = conds.empty() || conds.back().active;
        if (toks[i].kind == Tok::Hash && toks[i].lineStart) {
            size_t j = i + 1;
            while (j < toks.size() && !toks[j].lineStart) ++j;
            std::vector<Token> line(toks.begin() + static_cast<long>(i), toks.begin() + static_cast<long>(j));
            if (active) flush();
            directive(line, conds, name, depth);
            i = j;
            continue;
        }
        if (active) pending.push_back(toks[i]);
        ++i;
    }
    flush();
    if (!conds.empty()) {
        SourceLoc loc = toks.empty() ? SourceLoc{file, 1} : toks.back().loc;
        diag_.error(loc, 1002, "missing #endif");
    }
}

void Preprocessor::directive(const std::vector<Token>& line, std::vector<Cond>& conds,
                             const std::string& fileName, int depth) {
    SourceLoc loc = line[0].loc;
    SourceLoc shown{lineFile_ >= 0 ? lineFile_ : loc.file, loc.line + lineDelta_};
    bool active = conds.empty() || conds.back().active;
    if (line.size() < 2) return;  // a lone '#' is allowed
    const std::string& d = line[1].text;
    if (line[1].kind != Tok::Ident) {
        if (active) diag_.error(shown, 1001, "invalid preprocessor directive");
        return;
    }
    if (d == "ifdef" || d == "ifndef") {
        bool v = false;
        if (active) {
            if (line.size() < 3 || line[2].kind != Tok::Ident)
                diag_.error(shown, 1001, "#" + d + " needs a macro name");
            else
                v = macros_.count(line[2].text) != 0;
            if (d == "ifndef") v = !v;
        }
        conds.push_back({active && v, active && v, active, false});
        return;
    }
    if (d == "if") {
        bool v = active && evalCondition(line, 2) != 0;
        conds.push_back({v, v, active, false});
        return;
    }
    if (d == "elif" || d == "else" || d == "endif") {
        if (conds.empty()) {
            diag_.error(shown, 1002, "#" + d + " without #if");
            return;
        }
        Cond& c = conds.back();
        if (d == "endif") {
            conds.pop_back();
            return;
        }
        if (c.sawElse) {
            diag_.error(shown, 1002, "#" + d + " after #else");
            return;
        }
        if (d == "else") {
            c.sawElse = true;
            c.active = c.parentActive && !c.taken;
            c.taken = c.taken || c.active;
        } else {
            bool v = c.parentActive && !c.taken && evalCondition(line, 2) != 0;
            c.active = v;
            c.taken = c.taken || v;
        }
        return;
    }
    if (!active) return;
    if (d == "define") {
        doDefine(line);
    } else if (d == "undef") {
        if (line.size() >= 3) macros_.erase(line[2].text);
    } else if (d == "include") {
        std::string path;
        if (line.size() >= 3 && line[2].kind == Tok::String) {
            path = line[2].text;
        } else if (line.size() >= 3 && isPunct(line[2], "<")) {
            for (size_t k = 3; k < line.size() && !isPunct(line[k], ">"); ++k) path += line[k].text;
        }
        if (path.empty()) {
            diag_.error(shown, 1003, "#include expects \"file\"");
            return;
        }
        if (depth >= kMaxIncludeDepth) {
            diag_.error(shown, 1003, "#include nested too deeply");
            return;
        }
        std::string full = (path[0] == '/') ? path : dirOf(fileName) + path;
        if (onceFiles_.count(full)) return;
        std::string contents;
        if (!reader_ || !reader_(full, contents)) {
            diag_.error(shown, 1003, "cannot open include file \"" + path + "\"");
            return;
        }
        int savedDelta = lineDelta_, savedFile = lineFile_;
        lineDelta_ = 0;
        lineFile_ = -1;
        processFile(contents, full, depth + 1);
        lineDelta_ = savedDelta;
        lineFile_ = savedFile;
    } else if (d == "line") {
        std::vector<Token> rest(line.begin() + 2, line.end());
        rest = expand(rest, {});
        if (rest.empty() || rest[0].kind != Tok::IntLit) {
            diag_.error(shown, 1001, "#line expects a line number");
            return;
        }
        long v = std::strtol(rest[0].text.c_str(), nullptr, 10);
        if (v < 0 || v > 100000000) v = 0;
        lineDelta_ = static_cast<int>(v) - (loc.line + 1);
        if (rest.size() >= 2 && rest[1].kind == Tok::String) lineFile_ = diag_.addFile(rest[1].text);
    } else if (d == "error") {
        diag_.error(shown, 1005, "#error " + spell(std::vector<Token>(line.begin() + 2, line.end())));
    } else if (d == "pragma" && line.size() >= 3 && line[2].text == "once") {
        onceFiles_.insert(fileName);
    } else if (d == "pragma" || d == "warning" || d == "version" || d == "extension") {
        // nothing to do for us
    } else {
        diag_.error(shown, 1001, "unknown preprocessor directive #" + d);
    }
}

void Preprocessor::doDefine(const std::vector<Token>& line) {
    if (line.size() < 3 || line[2].kind != Tok::Ident) {
        diag_.error(line[0].loc, 1001, "#define needs a macro name");
        return;
    }
    Macro m;
    size_t i = 3;
    // A '(' right after the name (no space) makes a function-like macro.
    if (i < line.size() && isPunct(line[i], "(") && !line[i].spaceBefore) {
        m.functionLike = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
            if (isPunct(line[i], ")")) {
                closed = true;
                ++i;
                break;
            }
            if (line[i].kind == Tok::Ident) {
                m.params.push_back(line[i].text);
            } else if (isPunct(line[i], "...")) {
                m.variadic = true;
                m.params.push_back("__VA_ARGS__");
            } else if (!isPunct(line[i], ",")) {
                break;
            }
            ++i;
        }
        if (!closed) {
            diag_.error(line[0].loc, 1004, "bad parameter list in macro \"" + line[2].text + "\"");
            return;
        }
    }
    m.body.assign(line.begin() + static_cast<long>(i), line.end());
    for (Token& t : m.body) t.lineStart = false;
    macros_[line[2].text] = std::move(m);
}

long long Preprocessor::evalCondition(const std::vector<Token>& line, size_t from) {
    SourceLoc loc = line[0].loc;
    loc.line += lineDelta_;
    if (lineFile_ >= 0) loc.file = lineFile_;
    std::vector<Token> t;
    for (size_t i = from; i < line.size(); ++i) {
        if (line[i].kind == Tok::Ident && line[i].text == "defined") {
            size_t k = i + 1;
            bool paren = k < line.size() && isPunct(line[k], "(");
            if (paren) ++k;
            if (k >= line.size() || line[k].kind != Tok::Ident) {
                diag_.error(loc, 1006, "'defined' needs a macro name");
                return 0;
            }
            Token v = line[k];
            v.kind = Tok::IntLit;
            v.text = macros_.count(line[k].text) ? "1" : "0";
            ++k;
            if (paren) {
                if (k >= line.size() || !isPunct(line[k], ")")) {
                    diag_.error(loc, 1006, "missing ')' after 'defined'");
                    return 0;
                }
                ++k;
            }
            t.push_back(v);
            i = k - 1;
        } else {
            t.push_back(line[i]);
        }
    }
    t = expand(t, {});
    if (t.empty()) {
        diag_.error(loc, 1006, "#if with no expression");
        return 0;
    }
    CondParser p(t, diag_, loc);
    return p.parse();
}

std::vector<Token> Preprocessor::expand(const std::vector<Token>& input, const std::set<std::string>& disabled) {
    std::vector<Token> out;
    std::vector<Source> stack;
    stack.push_back(Source{input, 0, std::make_shared<std::set<std::string>>(disabled)});

    auto popDone = [&]() {
        while (!stack.empty() && stack.back().pos >= stack.back().tokens.size()) stack.pop_back();
    };
    auto outOfBudget = [&]() {
        if (expansionBudget_ > 0) return false;
        if (!budgetReported_) {
            budgetReported_ = true;
            diag_.error(input.empty() ? SourceLoc{} : input[0].loc, 1007, "macro expansion too large");
        }
        return true;
    };

    while (true) {
        popDone();
        if (stack.empty()) break;
        std::shared_ptr<std::set<std::string>> ctx = stack.back().ctx;
        Token t = stack.back().tokens[stack.back().pos++];
        if (t.kind != Tok::Ident || t.noExpand) {
            out.push_back(std::move(t));
            continue;
        }
        auto it = macros_.find(t.text);
        if (it == macros_.end()) {
            if (t.text == "__LINE__") {
                t.kind = Tok::IntLit;
                t.text = std::to_string(t.loc.line + lineDelta_);
            } else if (t.text == "__FILE__") {
                int f = lineFile_ >= 0 ? lineFile_ : t.loc.file;
                t.kind = Tok::String;
                t.text = f >= 0 && f < static_cast<int>(diag_.files.size()) ? diag_.files[static_cast<size_t>(f)] : "";
            }
            out.push_back(std::move(t));
            continue;
        }
        if (ctx->count(t.text)) {
            t.noExpand = true;
            out.push_back(std::move(t));
            continue;
        }
        const Macro& m = it->second;
        if (outOfBudget()) return out;
        if (!m.functionLike) {
            std::vector<Token> body = m.body;
            for (Token& b : body) b.loc = t.loc;
            if (expansionBudget_ < body.size() + 1) expansionBudget_ = 0; else expansionBudget_ -= body.size() + 1;
            if (!body.empty()) {
                body[0].spaceBefore = t.spaceBefore;
                auto inner = std::make_shared<std::set<std::string>>(*ctx);
                inner->insert(t.text);
                stack.push_back(Source{std::move(body), 0, inner});
            }
            continue;
        }
        // Function-like: only with '(' next.
        popDone();
        if (stack.empty() || !isPunct(stack.back().tokens[stack.back().pos], "(")) {
            out.push_back(std::move(t));
            continue;
        }
        stack.back().pos++;
        std::vector<std::vector<Token>> args(1);
        int depthParen = 0;
        bool closed = false;
        while (true) {
            popDone();
            if (stack.empty()) break;
            Token a = stack.back().tokens[stack.back().pos++];
            if (isPunct(a, "(")) ++depthParen;
            if (isPunct(a, ")")) {
                if (depthParen == 0) {
                    closed = true;
                    break;
                }
                --depthParen;
            }
            if (isPunct(a, ",") && depthParen == 0 &&
                !(m.variadic && args.size() == m.params.size())) {
                args.emplace_back();
                continue;
            }
            args.back().push_back(std::move(a));
        }
        if (!closed) {
            diag_.error(t.loc, 1004, "unterminated call of macro \"" + t.text + "\"");
            return out;
        }
        if (args.size() == 1 && args[0].empty() && m.params.empty()) args.clear();
        if (m.variadic && args.size() + 1 == m.params.size()) args.emplace_back();
        if (args.size() != m.params.size()) {
            diag_.error(t.loc, 1004, "wrong number of arguments to macro \"" + t.text + "\"");
            continue;
        }
        const std::set<std::string>& nowDisabled = *ctx;
        std::vector<std::vector<Token>> expandedArgs(args.size());
        std::vector<bool> haveExpanded(args.size(), false);
        auto paramIndex = [&](const Token& b) -> int {
            if (b.kind != Tok::Ident) return -1;
            for (size_t p = 0; p < m.params.size(); ++p)
                if (m.params[p] == b.text) return static_cast<int>(p);
            return -1;
        };
        std::vector<Token> body;
        for (size_t k = 0; k < m.body.size(); ++k) {
            const Token& b = m.body[k];
            if (b.kind == Tok::Hash && k + 1 < m.body.size() && paramIndex(m.body[k + 1]) >= 0) {
                Token s;
                s.kind = Tok::String;
                s.text = spell(args[static_cast<size_t>(paramIndex(m.body[k + 1]))]);
                s.spaceBefore = b.spaceBefore;
                body.push_back(s);
                ++k;
                continue;
            }
            int p = paramIndex(b);
            if (p < 0) {
                body.push_back(b);
                continue;
            }
            bool nearPaste = (k > 0 && isPunct(m.body[k - 1], "##")) ||
                             (k + 1 < m.body.size() && isPunct(m.body[k + 1], "##"));
            size_t pi = static_cast<size_t>(p);
            if (nearPaste) {
                body.insert(body.end(), args[pi].begin(), args[pi].end());
            } else {
                if (!haveExpanded[pi]) {
                    expandedArgs[pi] = expand(args[pi], nowDisabled);
                    haveExpanded[pi] = true;
                }
                body.insert(body.end(), expandedArgs[pi].begin(), expandedArgs[pi].end());
            }
        }
        // Token pasting.
        std::vector<Token> pasted;
        for (size_t k = 0; k < body.size(); ++k) {
            if (isPunct(body[k], "##") && !pasted.empty() && k + 1 < body.size()) {
                std::string joined = pasted.back().text + body[k + 1].text;
                Diagnostics scratch;
                scratch.addFile("");
                std::vector<Token> re = lexSource(joined, 0, scratch);
                if (re.size() == 1 && scratch.errorCount() == 0) {
                    re[0].spaceBefore = pasted.back().spaceBefore;
                    pasted.back() = re[0];
                } else {
                    pasted.push_back(body[k + 1]);
                }
                ++k;
                continue;
            }
            pasted.push_back(body[k]);
        }
        for (Token& b : pasted) {
            b.loc = t.loc;
            b.lineStart = false;
        }
        if (expansionBudget_ < pasted.size() + 1) expansionBudget_ = 0; else expansionBudget_ -= pasted.size() + 1;
        if (!pasted.empty()) {
            pasted[0].spaceBefore = t.spaceBefore;
            auto inner = std::make_shared<std::set<std::string>>(*ctx);
            inner->insert(t.text);
            stack.push_back(Source{std::move(pasted), 0, inner});
        }
    }
    return out;
}

}}  // namespace vorn::cg

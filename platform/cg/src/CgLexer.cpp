/*
 * Turns Cg source text into tokens in two passes. The first pass splices backslash-newline pairs,
 * turns CR and CRLF into LF, and records the original source line of every character it keeps. The
 * second pass skips whitespace and comments and emits identifiers, numeric literals, strings, '#',
 * '##' and punctuators. Each token carries its location, whether it opens a line and whether
 * whitespace came before it. Errors go to the Diagnostics and scanning continues.
 */
#include "CgLexer.h"

#include <cctype>
#include <cstring>

namespace vorn { namespace cg {

namespace {

// The cast to unsigned char keeps negative chars out of the <cctype> calls, where they would be
// undefined.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Longest first, so "<<=" wins over "<<" and "<".
const char* const kPuncts[] = {
    "<<=", ">>=", "...", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=",
    "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "::", "##",
};

}  // namespace

std::vector<Token> lexSource(const std::string& src, int file, Diagnostics& diag) {
    // Splice backslash-newline pairs first, remembering where lines really start.
    std::string text;
    // lineOf[k] is the source line of text[k], so spliced lines still report their real line
    // numbers.
    std::vector<int> lineOf;
    text.reserve(src.size());
    lineOf.reserve(src.size() + 1);
    int line = 1;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        // A backslash, an optional CR, then LF are all dropped, and the line counter still
        // advances: "a\\\nb" becomes text "ab" with lineOf {1, 2}.
        if (c == '\\') {
            size_t j = i + 1;
            if (j < src.size() && src[j] == '\r') ++j;
            if (j < src.size() && src[j] == '\n') {
                ++line;
                i = j;
                continue;
            }
        }
        // For CRLF the CR is dropped and the following LF is kept; a lone CR becomes LF.
        if (c == '\r') {
            if (i + 1 < src.size() && src[i + 1] == '\n') continue;
            c = '\n';
        }
        text += c;
        lineOf.push_back(line);
        if (c == '\n') ++line;
    }
    // This sentinel keeps lineOf one entry longer than text, so every position up to text.size()
    // maps to a line.
    lineOf.push_back(line);

    std::vector<Token> out;
    // These flags describe the gap before the next token; a newline sets atLineStart and clears
    // space, and each emitted token clears both.
    bool atLineStart = true;
    bool space = false;
    size_t i = 0;
    const size_t n = text.size();
    auto loc = [&](size_t pos) { return SourceLoc{file, lineOf[pos]}; };
    while (i < n) {
        char c = text[i];
        if (c == '\n') {
            atLineStart = true;
            space = false;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\0') {
            space = true;
            ++i;
            continue;
        }
        // The newline is left unconsumed, so the next iteration still marks the following token as
        // starting a line.
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        // A block comment counts as whitespace, and newlines inside it do not set atLineStart. An
        // unterminated one reports 1010 and ends the scan.
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t start = i;
            i += 2;
            bool closed = false;
            while (i + 1 < n) {
                if (text[i] == '*' && text[i + 1] == '/') {
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed) {
                diag.error(loc(start), 1010, "unterminated comment");
                i = n;
            } else {
                i += 2;
            }
            space = true;
            continue;
        }
        Token t;
        t.loc = loc(i);
        t.lineStart = atLineStart;
        t.spaceBefore = space;
        atLineStart = false;
        space = false;
        if (isIdentStart(c)) {
            size_t s = i;
            while (i < n && isIdentChar(text[i])) ++i;
            t.kind = Tok::Ident;
            t.text = text.substr(s, i - s);
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(text[i + 1]))) {
            size_t s = i;
            bool isFloat = false;
            if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                i += 2;
                while (i < n && std::isxdigit(static_cast<unsigned char>(text[i]))) ++i;
            } else {
                while (i < n && isDigit(text[i])) ++i;
                if (i < n && text[i] == '.') {
                    isFloat = true;
                    ++i;
                    while (i < n && isDigit(text[i])) ++i;
                }
                // The exponent is taken only when a digit follows. In "1e+" the e stays unconsumed
                // and is then reported by the check below.
                if (i < n && (text[i] == 'e' || text[i] == 'E')) {
                    size_t j = i + 1;
                    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
                    if (j < n && isDigit(text[j])) {
                        isFloat = true;
                        i = j;
                        while (i < n && isDigit(text[i])) ++i;
                    }
                }
            }
            // Suffixes: f, h (half), x (fixed) make a float; u and l are accepted on ints.
            if (i < n && (text[i] == 'f' || text[i] == 'F' || text[i] == 'h' || text[i] == 'H' ||
                          text[i] == 'x' || text[i] == 'X')) {
                isFloat = true;
                ++i;
            } else {
                while (i < n && (text[i] == 'u' || text[i] == 'U' || text[i] == 'l' || text[i] == 'L')) ++i;
            }
            t.kind = isFloat ? Tok::FloatLit : Tok::IntLit;
            t.text = text.substr(s, i - s);
            // Identifier characters glued to a literal report 1011 and are swallowed, so they
            // never become a separate identifier; the literal token is still emitted.
            if (i < n && isIdentChar(text[i])) {
                diag.error(t.loc, 1011, "invalid numeric literal");
                while (i < n && isIdentChar(text[i])) ++i;
            }
        } else if (c == '"') {
            // The token text excludes the quotes and keeps escapes raw. A backslash skips the next
            // character, so an escaped quote does not end the string; a newline does.
            size_t s = ++i;
            while (i < n && text[i] != '"' && text[i] != '\n') {
                if (text[i] == '\\' && i + 1 < n && text[i + 1] != '\n') ++i;
                ++i;
            }
            t.kind = Tok::String;
            t.text = text.substr(s, (i < n ? i : n) - s);
            if (i < n && text[i] == '"') {
                ++i;
            } else {
                diag.error(t.loc, 1012, "unterminated string");
            }
        } else if (c == '#') {
            // "##" becomes a punctuator, while a single '#' becomes a Hash token.
            t.kind = (i + 1 < n && text[i + 1] == '#') ? Tok::Punct : Tok::Hash;
            t.text = t.kind == Tok::Hash ? "#" : "##";
            i += t.text.size();
        } else {
            t.kind = Tok::Punct;
            bool matched = false;
            // The first entry that matches wins, which is why kPuncts is ordered longest first.
            for (const char* p : kPuncts) {
                size_t len = std::strlen(p);
                if (text.compare(i, len, p) == 0) {
                    t.text = p;
                    i += len;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                // A character outside this set reports 1013 with its hex code and produces no
                // token.
                if (std::strchr("+-*/%<>=!~&|^?:;,.()[]{}", c) && c != '\0') {
                    t.text = std::string(1, c);
                    ++i;
                } else {
                    char buf[48];
                    std::snprintf(buf, sizeof buf, "unexpected character 0x%02x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    diag.error(t.loc, 1013, buf);
                    ++i;
                    continue;
                }
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

}}  // namespace vorn::cg

// Cg tokens. The lexer keeps line starts (for directives) but drops comments.
#ifndef VORN_CG_LEXER_H
#define VORN_CG_LEXER_H

#include "CgDiagnostics.h"

#include <string>
#include <vector>

namespace vorn { namespace cg {

enum class Tok { Ident, IntLit, FloatLit, String, Punct, Hash, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    SourceLoc loc;
    bool lineStart = false;    // first token of its line
    bool spaceBefore = false;  // whitespace before it (for macro bodies)
    bool noExpand = false;     // a macro name met while expanding that same macro
};

// Splits source text into tokens. Errors (stray characters, unterminated comments)
// go to diag; lexing goes on.
std::vector<Token> lexSource(const std::string& text, int file, Diagnostics& diag);

}}  // namespace vorn::cg

#endif

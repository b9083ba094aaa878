// Texts of the failure boxes every back-end shows alike, so that a failure
// reads the same whichever back-end the application runs on. Header-only and
// not installed: the back-ends compile it in.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

namespace Vorn {
namespace Reports {

// A creating operation called with no context or device: before Create, or
// after Delete. `what` is "contexte GL" or "device".
inline std::string NoContext(const char* what, const char* operation)
{
    return std::string("Pas de ") + what + ": appelez Create avant " + operation + ".";
}

// The first error of a compiler listing ("file(line) : error C1234: text"):
// its line number (0 when none is given) and what follows "error ".
struct ListingError {
    int line = 0;
    std::string text;
};

inline ListingError FirstError(const char* listing)
{
    ListingError first;
    if (!listing)
        return first;
    const std::string all(listing);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string row = all.substr(start, end - start);
        const size_t error = row.find(" error ");
        if (error != std::string::npos) {
            first.text = row.substr(error + 7);
            // The line is the last "(n)" before the error: a path may hold brackets too.
            const size_t close = row.rfind(')', error);
            const size_t open = close == std::string::npos ? close : row.rfind('(', close);
            if (open != std::string::npos)
                first.line = std::atoi(row.c_str() + open + 1);
            return first;
        }
        start = end + 1;
    }
    return first;
}

// A Cg program that did not compile: its file, the line and the compiler's
// first error, then the operation.
inline std::string CgCompileFailure(const char* file, const char* listing, const char* operation)
{
    const ListingError error = FirstError(listing);
    std::string text = std::string("Ce programme Cg: ") + (file ? file : "(null)") + " ne compile pas";
    if (!error.text.empty()) {
        text += " (";
        if (error.line > 0)
            text += "ligne " + std::to_string(error.line) + ": ";
        text += error.text + ")";
    }
    return text + ". " + operation;
}

} // namespace Reports
} // namespace Vorn

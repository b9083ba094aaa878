#include "CgDiagnostics.h"

#include <cstdio>

namespace vorn { namespace cg {

int Diagnostics::addFile(const std::string& name) {
    files.push_back(name);
    return static_cast<int>(files.size()) - 1;
}

void Diagnostics::add(SourceLoc loc, const char* kind, int code, const std::string& message) {
    std::string file = (loc.file >= 0 && loc.file < static_cast<int>(files.size()))
                           ? files[loc.file] : std::string("(unknown)");
    char head[64];
    std::snprintf(head, sizeof head, "(%d) : %s C%04d: ", loc.line, kind, code);
    listing_ += file;
    listing_ += head;
    listing_ += message;
    listing_ += '\n';
}

void Diagnostics::error(SourceLoc loc, int code, const std::string& message) {
    if (errors_ >= kMaxErrors) return;
    ++errors_;
    add(loc, "error", code, message);
    if (errors_ == kMaxErrors) listing_ += "too many errors, compilation stopped\n";
}

void Diagnostics::warning(SourceLoc loc, int code, const std::string& message) {
    if (warnings_ >= kMaxWarnings) return;
    ++warnings_;
    add(loc, "warning", code, message);
}

}}  // namespace vorn::cg

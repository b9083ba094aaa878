// Source positions and the error listing shared by every compiler stage.
#ifndef VORN_CG_DIAGNOSTICS_H
#define VORN_CG_DIAGNOSTICS_H

#include <string>
#include <vector>

namespace vorn { namespace cg {

struct SourceLoc {
    int file = 0;  // index into Diagnostics::files
    int line = 0;
};

class Diagnostics {
public:
    std::vector<std::string> files;  // names as written in the listing

    int addFile(const std::string& name);
    void error(SourceLoc loc, int code, const std::string& message);
    void warning(SourceLoc loc, int code, const std::string& message);

    int errorCount() const { return errors_; }
    bool tooMany() const { return errors_ >= kMaxErrors; }
    const std::string& listing() const { return listing_; }

private:
    static const int kMaxErrors = 30;  // the rest would only be echoes of the first ones
    static const int kMaxWarnings = 100;
    void add(SourceLoc loc, const char* kind, int code, const std::string& message);
    std::string listing_;
    int errors_ = 0;
    int warnings_ = 0;
};

}}  // namespace vorn::cg

#endif

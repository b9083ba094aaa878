// Any bytes through the whole compiler, for both stages. Includes read from a small
// in-memory set so #include paths run too.
#include "CgCompiler.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    std::string src(reinterpret_cast<const char*>(data), size);
    vorn::cg::CompileOptions options;
    options.stage = (size & 1) ? vorn::cg::Stage::Vertex : vorn::cg::Stage::Fragment;
    options.reader = [](const std::string& path, std::string& out) {
        if (path != "lib.cgh") return false;
        out = "#define LIB 1\nfloat libf(float x) { return x * LIB; }\n";
        return true;
    };
    vorn::cg::CompileResult r = vorn::cg::compileCg(src, "fuzz.cg", options);
    if (!r.ok && r.listing.empty()) __builtin_trap();  // a failure must say why
    return 0;
}

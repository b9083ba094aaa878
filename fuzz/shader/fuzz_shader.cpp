// The shader reader on any bytes: it must refuse or translate, never read
// past the tokens it is given, and say how many tokens it used.
#include <shader/Translate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the whole tokens given, in a buffer of their own, so that a read
    // past them is caught.
    std::vector<DWORD> tokens(size / 4);
    if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
    vorn_d3d::shader::Translation t;
    std::string error;
    // Once with dcl deciding the inputs, once under a declaration's bindings.
    vorn_d3d::shader::InputBinding inputs[16];
    for (int i = 0; i < 16; ++i) {
        inputs[i].usage = static_cast<BYTE>(i % 6 == 0 ? 0xFF : i % 11);
        inputs[i].index = static_cast<BYTE>(i % 3);
    }
    for (int pass = 0; pass < 2; ++pass) {
        vorn_d3d::shader::Options options;
        if (pass) options.inputs = inputs;
        const bool ok = vorn_d3d::shader::TranslateShader(tokens.data(), tokens.size(), options, &t, &error);
        if (ok && (t.tokenCount == 0 || t.tokenCount > tokens.size() || t.glsl.empty())) std::abort();
        if (!ok && error.empty()) std::abort();
    }
    return 0;
}

// Refused calls: with VORN_D3D_DEBUG=1 each one writes one line to stderr.
// Header-only: our device and our D3DX each compile it in.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorn_d3d {

inline bool DebugEnabled() {
    // Read once: the switch is for a whole process.
    static const bool enabled = [] {
        const char* v = std::getenv("VORN_D3D_DEBUG");
        return v && std::strcmp(v, "1") == 0;
    }();
    return enabled;
}

// Writes "<call>: <why>" when debugging is on; returns the code, so that a
// refusal reads: return Refuse(D3DERR_INVALIDCALL, "Lock", "already locked");
template <class Code>
inline Code Refuse(Code code, const char* call, const char* why, ...) __attribute__((format(printf, 3, 4)));

template <class Code>
inline Code Refuse(Code code, const char* call, const char* why, ...) {
    if (DebugEnabled()) {
        char text[512];
        va_list args;
        va_start(args, why);
        std::vsnprintf(text, sizeof text, why, args);
        va_end(args);
        std::fprintf(stderr, "Direct3D: %s refused: %s\n", call, text);
    }
    return code;
}

} // namespace vorn_d3d

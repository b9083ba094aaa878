// vorn-cg: compiles a Cg file for a profile and prints the GLSL (the assembly for the
// Direct3D profiles), or the errors.
//
//   vorn-cg [-profile glslv|glslf|arbvp1|...|vs_2_0|ps_2_0|...] [-entry main] [-DNAME[=VALUE]] [-params]
//           [-o out] [-bytecode out.bin] file.cg
#include <Cg/cg.h>

// The program record behind the handle: its bytecode, for -bytecode.
#include "CgRuntime.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: vorn-cg [-profile name] [-entry name] [-DNAME[=VALUE]] [-params] [-o file] [-bytecode file] source.cg\n"
                 "profiles: glslv (default), glslf, arbvp1, arbfp1, vp20..fp40, vs_1_1..ps_3_0\n");
}

void printParams(CGparameter p, int depth) {
    for (; p; p = cgGetNextParameter(p)) {
        const char* sem = cgGetParameterSemantic(p);
        std::printf("%*s%s %s %s%s%s -> %s%s\n", depth * 2, "", cgGetEnumString(cgGetParameterVariability(p)),
                    cgGetTypeString(cgGetParameterType(p)), cgGetParameterName(p), sem && *sem ? " : " : "",
                    sem ? sem : "", cgGetParameterGlslName(p),
                    cgIsParameterReferenced(p) ? "" : " (unreferenced)");
        CGtype t = cgGetParameterType(p);
        if (t == CG_STRUCT) printParams(cgGetFirstStructParameter(p), depth + 1);
        if (t == CG_ARRAY) {
            int n = cgGetArraySize(p, 0);
            for (int i = 0; i < n; ++i) {
                CGparameter e = cgGetArrayParameter(p, i);
                if (cgGetParameterType(e) == CG_STRUCT) printParams(cgGetFirstStructParameter(e), depth + 1);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    CGprofile profile = CG_PROFILE_GLSLV;
    const char* entry = nullptr;
    const char* file = nullptr;
    const char* out = nullptr;
    const char* bytecode = nullptr;
    bool params = false;
    std::vector<std::string> defines;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-profile" && i + 1 < argc) {
            profile = cgGetProfile(argv[++i]);
            if (profile == CG_PROFILE_UNKNOWN) {
                std::fprintf(stderr, "vorn-cg: unknown profile \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (a == "-entry" && i + 1 < argc) {
            entry = argv[++i];
        } else if (a == "-o" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "-bytecode" && i + 1 < argc) {
            bytecode = argv[++i];
        } else if (a == "-params") {
            params = true;
        } else if (a.compare(0, 2, "-D") == 0 && a.size() > 2) {
            defines.push_back(a);
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] != '-' && !file) {
            file = argv[i];
        } else {
            usage();
            return 2;
        }
    }
    if (!file) {
        usage();
        return 2;
    }
    std::vector<const char*> args;
    for (const std::string& d : defines) args.push_back(d.c_str());
    args.push_back(nullptr);
    CGcontext ctx = cgCreateContext();
    cgSetErrorHandler([](CGcontext, CGerror, void*) {}, nullptr);  // the listing is printed below, once
    CGprogram prog = cgCreateProgramFromFile(ctx, CG_SOURCE, file, profile, entry, args.data());
    const char* listing = cgGetLastListing(ctx);
    if (listing) std::fputs(listing, stderr);
    if (!prog) {
        std::fprintf(stderr, "vorn-cg: %s\n", cgGetErrorString(cgGetError()));
        cgDestroyContext(ctx);
        return 1;
    }
    const char* glsl = cgGetProgramString(prog, CG_COMPILED_PROGRAM);
    if (out) {
        FILE* f = std::fopen(out, "wb");
        if (!f || std::fputs(glsl, f) < 0) {
            std::fprintf(stderr, "vorn-cg: cannot write %s\n", out);
            if (f) std::fclose(f);
            cgDestroyContext(ctx);
            return 1;
        }
        std::fclose(f);
    } else {
        std::fputs(glsl, stdout);
    }
    if (bytecode) {
        // the shader tokens, little-endian, as a device takes them
        std::vector<unsigned char> bytes;
        for (uint32_t t : prog->result.bytecode)
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(t >> (8 * k)));
        FILE* f = std::fopen(bytecode, "wb");
        if (!f || bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "vorn-cg: cannot write %s%s\n", bytecode, bytes.empty() ? " (no bytecode for this profile)" : "");
            if (f) std::fclose(f);
            cgDestroyContext(ctx);
            return 1;
        }
        std::fclose(f);
    }
    if (params) printParams(cgGetFirstParameter(prog, CG_PROGRAM), 0);
    cgDestroyContext(ctx);
    return 0;
}

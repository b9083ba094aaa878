// vorn-cg: compiles a Cg file for a profile and prints the GLSL (the assembly for the
// Direct3D profiles), or the errors.
//
//   vorn-cg [-profile glslv|glslf|arbvp1|...|vs_2_0|ps_2_0|...] [-entry main] [-DNAME[=VALUE]] [-params]
//           [-o out] [-bytecode out.bin] file.cg
#include <Cg/cg.h>

#include "CgCompiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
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

bool readText(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// The runtime keeps its bytecode to itself: the tool compiles the file once more.
std::vector<uint32_t> bytecodeOf(const char* file, const std::string& profile, const char* entry,
                                 const std::vector<std::string>& defines) {
    using namespace vorn::cg;
    const struct { const char* name; Target target; } kTargets[] = {
        {"vs_1_1", Target::VS_1_1}, {"vs_2_0", Target::VS_2_0}, {"vs_2_x", Target::VS_2_0}, {"vs_3_0", Target::VS_3_0},
        {"ps_1_1", Target::PS_1_1}, {"ps_1_2", Target::PS_1_2}, {"ps_1_3", Target::PS_1_3}, {"ps_2_0", Target::PS_2_0},
        {"ps_2_x", Target::PS_2_0}, {"ps_3_0", Target::PS_3_0},
    };
    CompileOptions opt;
    for (const auto& t : kTargets)
        if (profile == t.name) opt.target = t.target;
    if (opt.target == Target::Glsl) return {};
    opt.stage = profile[0] == 'v' ? Stage::Vertex : Stage::Fragment;
    if (entry) opt.entry = entry;
    for (const std::string& d : defines) opt.defines.push_back(d.substr(2));
    opt.reader = readText;
    std::string source;
    if (!readText(file, source)) return {};
    return compileCg(source, file, opt).bytecode;
}

}  // namespace

int main(int argc, char** argv) {
    CGprofile profile = CG_PROFILE_GLSLV;
    std::string profileName = "glslv";
    const char* entry = nullptr;
    const char* file = nullptr;
    const char* out = nullptr;
    const char* bytecode = nullptr;
    bool params = false;
    std::vector<std::string> defines;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-profile" && i + 1 < argc) {
            profileName = argv[++i];
            profile = cgGetProfile(profileName.c_str());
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
        for (uint32_t t : bytecodeOf(file, profileName, entry, defines))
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

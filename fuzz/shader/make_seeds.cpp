// Writes the shader harnesses' seeds: one valid stream per model, made with
// the tests' token helper, for the reader's harness; and for the drawing
// harness (a switches word, then the streams) the same streams, and every
// program of the Cg corpus compiled by our Cg compiler for every profile of
// its stage, alone and each vertex program paired with each fragment program
// of its shader model.
//   vorn_shader_seeds <folder> [<drawing folder> <Cg corpus folder>]
#include <d3d9.h>

#include <CgCompiler.h>
#include <VornTest/ShaderTokens.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace VornTest;

namespace {

std::string drawFolder;

void WriteFile(const std::string& path, const std::vector<DWORD>& t) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(t.data(), 4, t.size(), f);
    std::fclose(f);
}

void Write(const std::string& folder, const char* name, const std::vector<DWORD>& t) {
    WriteFile(folder + "/" + name, t);
    if (drawFolder.empty()) return;
    std::vector<DWORD> draw = {0};
    draw.insert(draw.end(), t.begin(), t.end());
    WriteFile(drawFolder + "/" + name, draw);
}

struct Profile {
    const char* name;
    vorn::cg::Target target;
    bool vertex;
    int model;
};

// The corpus through our Cg compiler, for every profile of each program's stage.
void WriteCg(const std::string& corpus) {
    using vorn::cg::Target;
    const Profile profiles[] = {{"vs_1_1", Target::VS_1_1, true, 1}, {"vs_2_0", Target::VS_2_0, true, 2},
                                {"vs_3_0", Target::VS_3_0, true, 3}, {"ps_1_1", Target::PS_1_1, false, 1},
                                {"ps_1_2", Target::PS_1_2, false, 1}, {"ps_1_3", Target::PS_1_3, false, 1},
                                {"ps_2_0", Target::PS_2_0, false, 2}, {"ps_3_0", Target::PS_3_0, false, 3}};
    struct Made {
        std::string name;
        std::vector<DWORD> tokens;
        bool vertex;
        int model;
    };
    std::vector<Made> made;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".cg") continue;
        const bool vertex = file.rfind("vp_", 0) == 0;
        std::ifstream in(entry.path());
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const Profile& p : profiles) {
            if (p.vertex != vertex) continue;
            vorn::cg::CompileOptions options;
            options.stage = vertex ? vorn::cg::Stage::Vertex : vorn::cg::Stage::Fragment;
            options.target = p.target;
            const vorn::cg::CompileResult r = vorn::cg::compileCg(source, file, options);
            if (!r.ok || r.bytecode.empty()) continue;
            std::vector<DWORD> tokens(r.bytecode.begin(), r.bytecode.end());
            const std::string name = entry.path().stem().string() + "." + p.name;
            std::vector<DWORD> draw = {0};
            draw.insert(draw.end(), tokens.begin(), tokens.end());
            WriteFile(drawFolder + "/" + name, draw);
            made.push_back({name, tokens, vertex, p.model});
        }
    }
    // Pairs: a vertex program, then a fragment program of its shader model
    // (shader model 1 and 2 pixel shaders pair with vs_1_1 and vs_2_0 alike).
    for (const Made& v : made)
        for (const Made& f : made) {
            if (!v.vertex || f.vertex || (v.model == 3) != (f.model == 3)) continue;
            if (v.model != f.model && !(v.model < 3 && f.model < 3 && v.model == 2)) continue;
            std::vector<DWORD> draw = {0};
            draw.insert(draw.end(), v.tokens.begin(), v.tokens.end());
            draw.insert(draw.end(), f.tokens.begin(), f.tokens.end());
            WriteFile(drawFolder + "/" + v.name + "+" + f.name, draw);
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: vorn_shader_seeds <folder> [<drawing folder> <Cg corpus folder>]\n");
        return 2;
    }
    const std::string out = argv[1];
    if (argc == 4) drawFolder = argv[2];
    const DWORD x = D3DSP_WRITEMASK_0, xxxx = Swizzle(0, 0, 0, 0);
    {
        Stream s(D3DVS_VERSION(1, 1));
        s.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
        s.Op(D3DSIO_MOV, {Dst(D3DSPR_ADDR, 0, x), Src(D3DSPR_CONST, 10, xxxx)});
        s.Op(D3DSIO_M4x4, {Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_INPUT, 0), Src(D3DSPR_CONST, 0)});
        s.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_CONST, 4) | D3DSHADER_ADDRMODE_RELATIVE});
        s.Op(D3DSIO_EXPP, {Dst(D3DSPR_TEXCRDOUT, 0), Src(D3DSPR_CONST, 5, xxxx)});
        s.Op(D3DSIO_LIT, {Dst(D3DSPR_TEXCRDOUT, 1), Src(D3DSPR_CONST, 6)});
        Write(out, "vs_1_1", s.End());
    }
    {
        Stream s(D3DVS_VERSION(2, 0));
        s.Dcl(D3DDECLUSAGE_POSITION, Dst(D3DSPR_INPUT, 0));
        s.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_INPUT, 1));
        s.Op(D3DSIO_DEFI, {Dst(D3DSPR_CONSTINT, 0), 3, 0, 1, 0});
        s.Op(D3DSIO_MOVA, {Dst(D3DSPR_ADDR, 0, x), Src(D3DSPR_INPUT, 1, xxxx)});
        s.Op(D3DSIO_MOV, {Dst(D3DSPR_RASTOUT, 0), Src(D3DSPR_INPUT, 0)});
        s.Op(D3DSIO_LOOP, {Src(D3DSPR_LOOP, 0), Src(D3DSPR_CONSTINT, 0)});
        s.Op(D3DSIO_ADD, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 2) | D3DSHADER_ADDRMODE_RELATIVE,
                          Reg(D3DSPR_LOOP, 0)});
        s.Op(D3DSIO_ENDLOOP);
        s.Op(D3DSIO_IF, {Src(D3DSPR_CONSTBOOL, 0)});
        s.Op(D3DSIO_CALL, {Src(D3DSPR_LABEL, 1)});
        s.Op(D3DSIO_ENDIF);
        s.Op(D3DSIO_MOV, {Dst(D3DSPR_ATTROUT, 0), Src(D3DSPR_TEMP, 0)});
        s.Op(D3DSIO_RET);
        s.Op(D3DSIO_LABEL, {Src(D3DSPR_LABEL, 1)});
        s.Op(D3DSIO_SINCOS, {Dst(D3DSPR_TEMP, 0, x | D3DSP_WRITEMASK_1), Src(D3DSPR_CONST, 1, xxxx),
                             Src(D3DSPR_CONST, 2), Src(D3DSPR_CONST, 3)});
        s.Op(D3DSIO_RET);
        Write(out, "vs_2_0", s.End());
    }
    {
        Stream s(D3DPS_VERSION(1, 3));
        s.Def(0, 0.5f, 0.25f, 1, 1);
        s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEXTURE, 0)});
        s.Op(D3DSIO_TEXCOORD, {Dst(D3DSPR_TEXTURE, 1)});
        s.Op(D3DSIO_MUL, {Dst(D3DSPR_TEMP, 0, D3DSP_WRITEMASK_ALL, Shift(1)), Src(D3DSPR_TEXTURE, 0),
                          Src(D3DSPR_INPUT, 0, D3DSP_NOSWIZZLE, D3DSPSM_SIGN)});
        s.Op(D3DSIO_MOV | D3DSI_COISSUE, {Dst(D3DSPR_TEMP, 0, D3DSP_WRITEMASK_3), Src(D3DSPR_CONST, 0)});
        s.Op(D3DSIO_CND, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0, Swizzle(3, 3, 3, 3)), Src(D3DSPR_TEXTURE, 1),
                          Src(D3DSPR_CONST, 0, D3DSP_NOSWIZZLE, D3DSPSM_COMP)});
        Write(out, "ps_1_3", s.End());
    }
    {
        Stream s(D3DPS_VERSION(1, 4));
        s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEXTURE, 0, D3DSP_NOSWIZZLE, D3DSPSM_DW)});
        s.Op(D3DSIO_TEXCOORD, {Dst(D3DSPR_TEMP, 1, 0x70000), Src(D3DSPR_TEXTURE, 1)});
        s.Raw(D3DSIO_PHASE);
        s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 2), Src(D3DSPR_TEMP, 1)});
        s.Op(D3DSIO_MAD, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 2), Src(D3DSPR_INPUT, 0)});
        Write(out, "ps_1_4", s.End());
    }
    {
        Stream s(D3DPS_VERSION(2, 0));
        s.Dcl(0, Dst(D3DSPR_TEXTURE, 0));
        s.Dcl(D3DSTT_2D, Dst(D3DSPR_SAMPLER, 0));
        s.Dcl(D3DSTT_CUBE, Dst(D3DSPR_SAMPLER, 1));
        s.Op(D3DSIO_TEX, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_TEXTURE, 0), Src(D3DSPR_SAMPLER, 0)});
        s.Op(D3DSIO_TEX | D3DSI_TEXLD_PROJECT, {Dst(D3DSPR_TEMP, 1), Src(D3DSPR_TEXTURE, 0), Src(D3DSPR_SAMPLER, 1)});
        s.Op(D3DSIO_DP2ADD, {Dst(D3DSPR_TEMP, 2), Src(D3DSPR_TEMP, 0), Src(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0, xxxx)});
        s.Op(D3DSIO_TEXKILL, {Dst(D3DSPR_TEXTURE, 0)});
        s.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_TEMP, 2, D3DSP_NOSWIZZLE, D3DSPSM_ABS)});
        s.Op(D3DSIO_MOV, {Dst(D3DSPR_DEPTHOUT, 0, x), Src(D3DSPR_TEMP, 0, xxxx)});
        Write(out, "ps_2_0", s.End());
    }
    {
        Stream s(D3DPS_VERSION(3, 0));
        s.Dcl(D3DDECLUSAGE_TEXCOORD, Dst(D3DSPR_INPUT, 0));
        s.Dcl(D3DDECLUSAGE_COLOR | (1 << D3DSP_DCL_USAGEINDEX_SHIFT), Dst(D3DSPR_INPUT, 1));
        s.Dcl(D3DSTT_VOLUME, Dst(D3DSPR_SAMPLER, 2));
        s.Op(D3DSIO_DEFI, {Dst(D3DSPR_CONSTINT, 1), 4, 0, 0, 0});
        s.Op(D3DSIO_REP, {Src(D3DSPR_CONSTINT, 1)});
        s.Op(D3DSIO_SETP | (D3DSPC_LT << 16), {Dst(D3DSPR_PREDICATE, 0), Src(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 1)});
        s.Op(D3DSIO_BREAKP, {Src(D3DSPR_PREDICATE, 0, xxxx)});
        s.Op(D3DSIO_TEXLDL, {Dst(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0), Src(D3DSPR_SAMPLER, 2)});
        s.Op(D3DSIO_ENDREP);
        s.Op(D3DSIO_DSX, {Dst(D3DSPR_TEMP, 1), Src(D3DSPR_MISCTYPE, 0)});
        s.Op(D3DSIO_MOV | D3DSHADER_INSTRUCTION_PREDICATED,
             {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_PREDICATE, 0, D3DSP_NOSWIZZLE, D3DSPSM_NOT), Src(D3DSPR_TEMP, 0)});
        Write(out, "ps_3_0", s.End());
    }
    if (!drawFolder.empty()) WriteCg(argv[3]);
    return 0;
}

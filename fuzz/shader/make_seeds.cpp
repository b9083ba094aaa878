// Writes the shader harness's seeds: one valid stream per model, made with
// the tests' token helper.  vorn_shader_seeds <folder>
#include <d3d9.h>

#include <VornTest/ShaderTokens.h>

#include <cstdio>
#include <string>

using namespace VornTest;

namespace {

void Write(const std::string& folder, const char* name, const std::vector<DWORD>& t) {
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(t.data(), 4, t.size(), f);
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_shader_seeds <folder>\n");
        return 2;
    }
    const std::string out = argv[1];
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
    return 0;
}

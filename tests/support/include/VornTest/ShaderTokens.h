// Shader bytecode written by hand in tests, from the published token names
// (include after <d3d9.h> or <d3d8.h>). A Stream appends one instruction at a
// time; shader model 2 and up get each instruction's length filled in.
//   Stream s(D3DPS_VERSION(2, 0));
//   s.Op(D3DSIO_MOV, {Dst(D3DSPR_COLOROUT, 0), Src(D3DSPR_CONST, 0)});
//   std::vector<DWORD> tokens = s.End();
#pragma once
#include <cstring>
#include <initializer_list>
#include <vector>

namespace VornTest {

inline DWORD Reg(int type, int num) {
    return 0x80000000u | ((DWORD(type) << D3DSP_REGTYPE_SHIFT) & D3DSP_REGTYPE_MASK) |
           ((DWORD(type) << D3DSP_REGTYPE_SHIFT2) & D3DSP_REGTYPE_MASK2) | DWORD(num);
}
inline DWORD Dst(int type, int num, DWORD mask = D3DSP_WRITEMASK_ALL, DWORD modifiers = 0) {
    return Reg(type, num) | mask | modifiers;
}
// Components 0..3 for x..w.
inline DWORD Swizzle(int x, int y, int z, int w) {
    return DWORD(x | y << 2 | z << 4 | w << 6) << D3DSP_SWIZZLE_SHIFT;
}
inline DWORD Src(int type, int num, DWORD swizzle = D3DSP_NOSWIZZLE, DWORD modifier = D3DSPSM_NONE) {
    return Reg(type, num) | swizzle | modifier;
}
// A result shift of ps_1_x: 1 = _x2, 2 = _x4, -1 = _d2.
inline DWORD Shift(int s) { return DWORD(s & 0xF) << D3DSP_DSTSHIFT_SHIFT; }
inline DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

class Stream {
public:
    explicit Stream(DWORD version) : sm2_(D3DSHADER_VERSION_MAJOR(version) >= 2) { t_.push_back(version); }
    Stream& Op(DWORD op, std::initializer_list<DWORD> params = {}) {
        t_.push_back(op | (sm2_ ? DWORD(params.size()) << D3DSI_INSTLENGTH_SHIFT : 0u));
        t_.insert(t_.end(), params.begin(), params.end());
        return *this;
    }
    Stream& Def(int c, float x, float y, float z, float w) {
        return Op(D3DSIO_DEF, {Dst(D3DSPR_CONST, c), Bits(x), Bits(y), Bits(z), Bits(w)});
    }
    Stream& Dcl(DWORD usage, DWORD reg) { return Op(D3DSIO_DCL, {0x80000000u | usage, reg}); }
    Stream& Raw(DWORD token) {
        t_.push_back(token);
        return *this;
    }
    std::vector<DWORD> End() {
        std::vector<DWORD> t = t_;
        t.push_back(D3DSIO_END);
        return t;
    }

private:
    bool sm2_;
    std::vector<DWORD> t_;
};

} // namespace VornTest

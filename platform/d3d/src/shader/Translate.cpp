// The reader checks every token against the model it claims (opcode, register
// type and range, operand count, block nesting) and builds an instruction
// list; the writer prints that list as GLSL with Direct3D's arithmetic.
#include "Translate.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace vorn_d3d {
namespace shader {

namespace {

enum Model { VS1, VS2, VS3, PS1, PS14, PS2, PS3 };

bool IsVertex(Model m) { return m == VS1 || m == VS2 || m == VS3; }

struct Reg {
    int type = -1;
    int num = 0;
    bool rel = false;
    int relType = 0;  // D3DSPR_ADDR or D3DSPR_LOOP
    int relComp = 0;
};

struct Src : Reg {
    DWORD swizzle = 0xE4;  // two bits a component, x first
    DWORD mod = 0;         // D3DSPSM_* >> shift
};

struct Dst : Reg {
    DWORD mask = 0xF;
    bool saturate = false;
    int shift = 0;  // ps_1_x: -3..3, a power of two
};

struct Ins {
    DWORD op = 0;
    DWORD control = 0;  // opcode-specific bits
    bool coissue = false;
    bool predicated = false;
    bool hasDst = false;
    Dst dst;
    Src pred;
    int srcCount = 0;
    Src src[4];
    DWORD literal[4] = {};
    DWORD usage = 0;  // dcl's usage token
};

struct Decl {  // a dcl of an input or output register
    int type;
    int num;
    DWORD mask;
    int usage;
    int index;
};

int RegType(DWORD t) {
    return static_cast<int>(((t & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT) |
                            ((t & D3DSP_REGTYPE_MASK2) >> D3DSP_REGTYPE_SHIFT2));
}

class Reader {
public:
    Reader(const DWORD* t, size_t max, std::string* error) : t_(t), max_(max), error_(error) {}

    bool Fail(const char* why, ...) __attribute__((format(printf, 2, 3)));
    bool Read(DWORD& v) {
        if (pos_ >= max_) return Fail("the stream ends without an end token");
        v = t_[pos_++];
        return true;
    }
    size_t Pos() const { return pos_; }
    bool Skip(size_t n) {
        if (n > max_ - pos_) return Fail("a comment runs past the stream");
        pos_ += n;
        return true;
    }

private:
    const DWORD* t_;
    size_t max_;
    size_t pos_ = 0;
    std::string* error_;
};

bool Reader::Fail(const char* why, ...) {
    if (error_ && error_->empty()) {
        char text[256];
        va_list args;
        va_start(args, why);
        std::vsnprintf(text, sizeof text, why, args);
        va_end(args);
        *error_ = text;
    }
    return false;
}

// Highest register number + 1 of a type in a model, as a source (dst false)
// or a destination; 0 when the model has no such register there.
int RegisterCount(Model m, int type, bool dst) {
    const bool vs = IsVertex(m);
    switch (type) {
    case D3DSPR_TEMP:
        switch (m) {
        case VS3: case PS3: return 32;
        case PS1: return 2;
        case PS14: return 6;
        default: return 12;
        }
    case D3DSPR_INPUT:
        if (dst) return 0;
        return vs ? 16 : m == PS3 ? 10 : 2;
    case D3DSPR_CONST:
        if (dst) return 0;
        if (vs) return 256;
        return m == PS3 ? 224 : m == PS2 ? 32 : 8;
    case D3DSPR_ADDR:  // D3DSPR_TEXTURE in pixel shaders
        if (vs) return dst ? 1 : 0;
        if (m == PS1) return 4;
        if (m == PS14) return dst ? 0 : 6;
        if (m == PS2) return dst ? 0 : 8;
        return 0;
    case D3DSPR_RASTOUT: return (dst && (m == VS1 || m == VS2)) ? 3 : 0;
    case D3DSPR_ATTROUT: return (dst && (m == VS1 || m == VS2)) ? 2 : 0;
    case D3DSPR_OUTPUT:
        if (!dst) return 0;
        return (m == VS1 || m == VS2) ? 8 : m == VS3 ? 12 : 0;
    case D3DSPR_CONSTINT:
    case D3DSPR_CONSTBOOL: return (!dst && (m == VS2 || m == VS3 || m == PS3)) ? 16 : 0;
    case D3DSPR_COLOROUT: return (dst && (m == PS2 || m == PS3)) ? 4 : 0;
    case D3DSPR_DEPTHOUT: return (dst && (m == PS2 || m == PS3)) ? 1 : 0;
    case D3DSPR_SAMPLER:
        if (dst) return 0;
        return (m == PS2 || m == PS3) ? 16 : m == VS3 ? 4 : 0;  // vs_3_0: the vertex texture samplers
    case D3DSPR_LOOP: return (!dst && (m == VS2 || m == VS3 || m == PS3)) ? 1 : 0;
    case D3DSPR_MISCTYPE: return (!dst && m == PS3) ? 2 : 0;
    case D3DSPR_LABEL: return dst ? 0 : m == VS2 ? 16 : (m == VS3 || m == PS3) ? 2048 : 0;
    case D3DSPR_PREDICATE: return (m == VS3 || m == PS3) ? 1 : 0;
    default: return 0;
    }
}

// What an operand may be: a float value, an integer or boolean register, a
// label, a sampler, the loop register.
enum Kind { kFloat, kInt, kBool, kLabel, kSampler, kLoop, kPred };

struct OpShape {
    bool known;
    bool dst;
    int srcs;
    Kind kinds[4];
};

OpShape Shape(DWORD op, Model m) {
    const bool vs = IsVertex(m);
    const bool sm2 = m == VS2 || m == VS3 || m == PS2 || m == PS3;
    const bool sm3 = m == VS3 || m == PS3;
    const bool flow = m == VS2 || sm3;
    const bool ps1 = m == PS1 || m == PS14;
    auto ok = [](bool known, bool dst, int srcs, Kind k0 = kFloat, Kind k1 = kFloat, Kind k2 = kFloat,
                 Kind k3 = kFloat) { return OpShape{known, dst, srcs, {k0, k1, k2, k3}}; };
    switch (op) {
    case D3DSIO_NOP: return ok(true, false, 0);
    case D3DSIO_MOV: return ok(true, true, 1);
    case D3DSIO_ADD: case D3DSIO_SUB: case D3DSIO_MUL: case D3DSIO_DP3: case D3DSIO_DP4:
        return ok(true, true, 2);
    case D3DSIO_MAD: return ok(true, true, 3);
    case D3DSIO_MIN: case D3DSIO_MAX: case D3DSIO_SLT: case D3DSIO_SGE: return ok(!ps1, true, 2);
    case D3DSIO_RCP: case D3DSIO_RSQ: case D3DSIO_EXP: case D3DSIO_LOG: case D3DSIO_FRC:
        return ok(!ps1, true, 1);
    case D3DSIO_LIT: case D3DSIO_LOGP: case D3DSIO_EXPP: return ok(vs, true, 1);
    case D3DSIO_DST: return ok(vs, true, 2);
    case D3DSIO_LRP: return ok(m != VS1, true, 3);
    case D3DSIO_M4x4: case D3DSIO_M4x3: case D3DSIO_M3x4: case D3DSIO_M3x3: case D3DSIO_M3x2:
        return ok(!ps1, true, 2);
    case D3DSIO_ABS: case D3DSIO_NRM: return ok(sm2, true, 1);
    case D3DSIO_POW: case D3DSIO_CRS: return ok(sm2, true, 2);
    case D3DSIO_SGN: return ok(vs && sm2, true, 3);
    case D3DSIO_SINCOS: return sm3 ? ok(true, true, 1) : ok(sm2, true, 3);
    case D3DSIO_MOVA: return ok(vs && sm2, true, 1);
    case D3DSIO_CALL: return ok(flow, false, 1, kLabel);
    case D3DSIO_CALLNZ: return ok(flow, false, 2, kLabel, kBool);
    case D3DSIO_LABEL: return ok(flow, false, 1, kLabel);
    case D3DSIO_RET: return ok(flow, false, 0);
    case D3DSIO_LOOP: return ok(flow, false, 2, kLoop, kInt);
    case D3DSIO_ENDLOOP: case D3DSIO_ENDREP: case D3DSIO_ELSE: case D3DSIO_ENDIF: return ok(flow, false, 0);
    case D3DSIO_REP: return ok(flow, false, 1, kInt);
    case D3DSIO_IF: return ok(flow, false, 1, kBool);
    case D3DSIO_IFC: case D3DSIO_BREAKC: return ok(sm3, false, 2);
    case D3DSIO_BREAK: return ok(sm3, false, 0);
    case D3DSIO_BREAKP: return ok(sm3, false, 1, kPred);
    case D3DSIO_SETP: return ok(sm3, true, 2);
    case D3DSIO_CMP: return ok(!vs, true, 3);
    case D3DSIO_CND: return ok(ps1, true, 3);
    case D3DSIO_DP2ADD: return ok(m == PS2 || m == PS3, true, 3);
    case D3DSIO_DSX: case D3DSIO_DSY: return ok(m == PS3, true, 1);
    case D3DSIO_TEXKILL: return ok(!vs, true, 0);
    case D3DSIO_TEXCOORD: return ok(ps1, true, m == PS14 ? 1 : 0);
    case D3DSIO_TEX:
        if (m == PS1) return ok(true, true, 0);
        if (m == PS14) return ok(true, true, 1);
        return ok(m == PS2 || m == PS3, true, 2, kFloat, kSampler);
    case D3DSIO_TEXLDL: return ok(m == PS3 || m == VS3, true, 2, kFloat, kSampler);
    case D3DSIO_TEXLDD: return ok(m == PS3, true, 4, kFloat, kSampler, kFloat, kFloat);
    default: return ok(false, false, 0);
    }
}

const char* OpName(DWORD op) {
    switch (op) {
    case D3DSIO_TEXBEM: return "texbem";
    case D3DSIO_TEXBEML: return "texbeml";
    case D3DSIO_BEM: return "bem";
    case D3DSIO_TEXDEPTH: return "texdepth";
    default: return nullptr;
    }
}

struct Parsed {
    Model model;
    DWORD version = 0;
    std::vector<Ins> code;
    std::vector<Decl> inputs, outputs;
    SamplerKind samplers[16] = {};
    std::map<int, const Ins*> defF, defI, defB;
    std::set<int> temps, texRegs, inputRegs, colorOuts, labels, calls;
    int maxConst = -1;
    bool relConst = false;
    bool usesInt = false, usesBool = false, usesAddr = false, usesPred = false, usesLoop = false;
    bool rast[3] = {};       // oPos, oFog, oPts written
    bool attr[2] = {};       // oD0, oD1
    bool texOut[8] = {};     // oT0..7
    bool outRegs[12] = {};   // vs_3_0 o0..11
    bool depthOut = false;
    bool needsLod = false;
};

class Parser {
public:
    Parser(const DWORD* t, size_t max, std::string* error) : r_(t, max, error) {}
    bool Run(const Options& options, Parsed& p, size_t& length);

private:
    bool ReadDst(Dst& d, const Ins& ins);
    bool ReadSrc(Src& s, Kind kind);
    bool ReadRelative(Reg& reg);
    bool CheckReg(const Reg& reg, bool dst);
    Reader r_;
    Parsed* p_ = nullptr;
    int loopDepth_ = 0;
};

bool Parser::ReadRelative(Reg& reg) {
    reg.rel = true;
    if (p_->model == VS1) {  // a0.x, no token of its own
        reg.relType = D3DSPR_ADDR;
        reg.relComp = 0;
        p_->usesAddr = true;
        return true;
    }
    DWORD t = 0;
    if (!r_.Read(t)) return false;
    if (!(t & 0x80000000u)) return r_.Fail("a relative-address token without its top bit");
    const int type = RegType(t);
    if ((t & D3DSP_REGNUM_MASK) != 0) return r_.Fail("relative address through register %u", t & D3DSP_REGNUM_MASK);
    if (type == D3DSPR_ADDR && IsVertex(p_->model)) {
        p_->usesAddr = true;
    } else if (type == D3DSPR_LOOP && (p_->model == VS3 || p_->model == PS3 || p_->model == VS2)) {
        if (loopDepth_ == 0) return r_.Fail("aL outside a loop");
    } else {
        return r_.Fail("relative address through a register of type %d", type);
    }
    reg.relType = type;
    reg.relComp = static_cast<int>((t >> D3DSP_SWIZZLE_SHIFT) & 3);
    return true;
}

bool Parser::CheckReg(const Reg& reg, bool dst) {
    const int count = RegisterCount(p_->model, reg.type, dst);
    if (count == 0)
        return r_.Fail("register type %d cannot be %s in this model", reg.type, dst ? "written" : "read");
    if (reg.num >= count) return r_.Fail("register %d of type %d out of range (%d)", reg.num, reg.type, count);
    return true;
}

bool Parser::ReadDst(Dst& d, const Ins& ins) {
    DWORD t = 0;
    if (!r_.Read(t)) return false;
    if (!(t & 0x80000000u)) return r_.Fail("a destination token without its top bit");
    d.type = RegType(t);
    d.num = static_cast<int>(t & D3DSP_REGNUM_MASK);
    d.mask = (t & D3DSP_WRITEMASK_ALL) >> 16;
    const DWORD mod = t & D3DSP_DSTMOD_MASK;
    if (mod & ~static_cast<DWORD>(D3DSPDM_SATURATE | D3DSPDM_PARTIALPRECISION | D3DSPDM_MSAMPCENTROID))
        return r_.Fail("destination modifier %#x", mod);
    d.saturate = (mod & D3DSPDM_SATURATE) != 0;
    const int shift = static_cast<int>((t & D3DSP_DSTSHIFT_MASK) >> D3DSP_DSTSHIFT_SHIFT);
    d.shift = shift >= 8 ? shift - 16 : shift;
    if (d.shift != 0 && p_->model != PS1 && p_->model != PS14) return r_.Fail("a result shift outside ps_1_x");
    if (d.shift > 3 || d.shift < -3) return r_.Fail("result shift %d", d.shift);
    if (t & D3DSHADER_ADDRMODE_RELATIVE) return r_.Fail("a relative destination is not run");
    const bool def = ins.op == D3DSIO_DEF || ins.op == D3DSIO_DEFI || ins.op == D3DSIO_DEFB;
    // texkill names the register it tests as its destination, but reads it.
    if (!def && !CheckReg(d, ins.op != D3DSIO_TEXKILL)) return false;
    return true;
}

bool Parser::ReadSrc(Src& s, Kind kind) {
    DWORD t = 0;
    if (!r_.Read(t)) return false;
    if (!(t & 0x80000000u)) return r_.Fail("a source token without its top bit");
    s.type = RegType(t);
    s.num = static_cast<int>(t & D3DSP_REGNUM_MASK);
    s.swizzle = (t & D3DSP_SWIZZLE_MASK) >> D3DSP_SWIZZLE_SHIFT;
    s.mod = (t & D3DSP_SRCMOD_MASK) >> D3DSP_SRCMOD_SHIFT;
    if (s.mod > (D3DSPSM_NOT >> D3DSP_SRCMOD_SHIFT)) return r_.Fail("source modifier %u", s.mod);
    if (t & D3DSHADER_ADDRMODE_RELATIVE) {
        if (s.type != D3DSPR_CONST) return r_.Fail("relative addressing of a register of type %d", s.type);
        if (!ReadRelative(s)) return false;
    }
    if (!CheckReg(s, false)) return false;
    // The operand must be of the kind the instruction takes there.
    bool fits = false;
    switch (kind) {
    case kFloat:
        fits = s.type == D3DSPR_TEMP || s.type == D3DSPR_INPUT || s.type == D3DSPR_CONST ||
               s.type == D3DSPR_MISCTYPE || (s.type == D3DSPR_TEXTURE && !IsVertex(p_->model));
        break;
    case kInt: fits = s.type == D3DSPR_CONSTINT; break;
    case kBool: fits = s.type == D3DSPR_CONSTBOOL || s.type == D3DSPR_PREDICATE; break;
    case kPred: fits = s.type == D3DSPR_PREDICATE; break;
    case kLabel: fits = s.type == D3DSPR_LABEL; break;
    case kSampler: fits = s.type == D3DSPR_SAMPLER; break;
    case kLoop: fits = s.type == D3DSPR_LOOP; break;
    }
    if (!fits) return r_.Fail("a register of type %d where the instruction takes another", s.type);
    const DWORD mod = s.mod << D3DSP_SRCMOD_SHIFT;
    const bool ps1 = p_->model == PS1 || p_->model == PS14;
    if (kind == kFloat) {
        if (mod == D3DSPSM_NOT) return r_.Fail("! on a value");
        if ((mod == D3DSPSM_BIAS || mod == D3DSPSM_BIASNEG || mod == D3DSPSM_SIGN || mod == D3DSPSM_SIGNNEG ||
             mod == D3DSPSM_COMP || mod == D3DSPSM_X2 || mod == D3DSPSM_X2NEG || mod == D3DSPSM_DZ ||
             mod == D3DSPSM_DW) && !ps1)
            return r_.Fail("a ps_1_x source modifier in another model");
        if ((mod == D3DSPSM_ABS || mod == D3DSPSM_ABSNEG) && !(p_->model == VS3 || p_->model == PS3 ||
                                                              p_->model == PS2 || p_->model == VS2))
            return r_.Fail("_abs before shader model 2");
        if ((mod == D3DSPSM_DZ || mod == D3DSPSM_DW) && p_->model != PS14) return r_.Fail("_dz/_dw outside ps_1_4");
    } else if (kind == kBool || kind == kPred) {
        if (mod != D3DSPSM_NONE && mod != D3DSPSM_NOT) return r_.Fail("a modifier on a condition");
    } else if (mod != D3DSPSM_NONE) {
        return r_.Fail("a modifier on a register of type %d", s.type);
    }
    if (s.type == D3DSPR_CONST && !s.rel && s.num > p_->maxConst) p_->maxConst = s.num;
    if (s.type == D3DSPR_CONST && s.rel) p_->relConst = true;
    if (s.type == D3DSPR_CONSTINT) p_->usesInt = true;
    if (s.type == D3DSPR_CONSTBOOL) p_->usesBool = true;
    if (s.type == D3DSPR_PREDICATE) p_->usesPred = true;
    if (s.type == D3DSPR_TEMP) p_->temps.insert(s.num);
    if (s.type == D3DSPR_TEXTURE && !IsVertex(p_->model)) p_->texRegs.insert(s.num);
    return true;
}

bool Parser::Run(const Options& options, Parsed& p, size_t& length) {
    p_ = &p;
    DWORD version = 0;
    if (!r_.Read(version)) return false;
    const DWORD major = D3DSHADER_VERSION_MAJOR(version), minor = D3DSHADER_VERSION_MINOR(version);
    if ((version & 0xFFFF0000u) == 0xFFFE0000u) {
        if (major == 1 && minor <= 1) p.model = VS1;
        else if (major == 2 && minor == 0) p.model = VS2;
        else if (major == 3 && minor == 0) p.model = VS3;
        else return r_.Fail("vertex shader version %u.%u is not run", major, minor);
    } else if ((version & 0xFFFF0000u) == 0xFFFF0000u) {
        if (major == 1 && minor <= 3) p.model = PS1;
        else if (major == 1 && minor == 4) p.model = PS14;
        else if (major == 2 && minor == 0) p.model = PS2;
        else if (major == 3 && minor == 0) p.model = PS3;
        else return r_.Fail("pixel shader version %u.%u is not run", major, minor);
    } else {
        return r_.Fail("version token %#x", version);
    }
    p.version = version;
    const Model m = p.model;
    const bool sm2 = m == VS2 || m == VS3 || m == PS2 || m == PS3;
    std::vector<DWORD> blocks;  // open if/loop/rep
    bool inLabel = false, mainEnded = false, phaseSeen = false;
    bool declaredInput[16] = {};
    for (;;) {
        const size_t start = r_.Pos();
        DWORD token = 0;
        if (!r_.Read(token)) return false;
        const DWORD op = token & D3DSI_OPCODE_MASK;
        if (op == D3DSIO_END) {
            if (token != D3DSIO_END) return r_.Fail("end token %#x", token);
            break;
        }
        if (op == D3DSIO_COMMENT) {
            if (token & 0x80000000u) return r_.Fail("comment token %#x", token);
            if (!r_.Skip((token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT)) return false;
            continue;
        }
        if (token & 0x80000000u) return r_.Fail("an instruction token with its top bit set (%#x)", token);
        if (op == D3DSIO_PHASE) {
            if (m != PS14 || phaseSeen) return r_.Fail("phase outside ps_1_4, or twice");
            if (token != D3DSIO_PHASE) return r_.Fail("phase token %#x", token);
            phaseSeen = true;
            continue;
        }
        Ins ins;
        ins.op = op;
        ins.control = (token & D3DSP_OPCODESPECIFICCONTROL_MASK) >> D3DSP_OPCODESPECIFICCONTROL_SHIFT;
        ins.coissue = (token & D3DSI_COISSUE) != 0;
        ins.predicated = (token & D3DSHADER_INSTRUCTION_PREDICATED) != 0;
        const DWORD declared = (token & D3DSI_INSTLENGTH_MASK) >> D3DSI_INSTLENGTH_SHIFT;
        if (ins.coissue && !(m == PS1 || m == PS14)) return r_.Fail("co-issue outside ps_1_x");
        if (ins.predicated && !(m == VS3 || m == PS3)) return r_.Fail("predication outside shader model 3");
        if (mainEnded && !inLabel && op != D3DSIO_LABEL) return r_.Fail("code after the main program's ret");
        if (op == D3DSIO_DCL) {
            if (!sm2 && m != VS1) return r_.Fail("dcl in ps_1_x");
            if (!r_.Read(ins.usage)) return false;
            if (!(ins.usage & 0x80000000u)) return r_.Fail("a dcl usage token without its top bit");
            ins.hasDst = true;
            DWORD t = 0;
            if (!r_.Read(t)) return false;
            if (!(t & 0x80000000u)) return r_.Fail("a dcl register token without its top bit");
            Dst& d = ins.dst;
            d.type = RegType(t);
            d.num = static_cast<int>(t & D3DSP_REGNUM_MASK);
            d.mask = (t & D3DSP_WRITEMASK_ALL) >> 16;
            const int usage = static_cast<int>(ins.usage & D3DSP_DCL_USAGE_MASK);
            const int index = static_cast<int>((ins.usage & D3DSP_DCL_USAGEINDEX_MASK) >> D3DSP_DCL_USAGEINDEX_SHIFT);
            if (usage > MAXD3DDECLUSAGE) return r_.Fail("dcl usage %d", usage);
            if (d.type == D3DSPR_INPUT && IsVertex(m)) {
                if (d.num >= 16) return r_.Fail("dcl of v%d", d.num);
                declaredInput[d.num] = true;
                p.inputs.push_back({d.type, d.num, d.mask, usage, index});
            } else if (d.type == D3DSPR_INPUT && (m == PS2 || m == PS3)) {
                if (d.num >= RegisterCount(m, D3DSPR_INPUT, false)) return r_.Fail("dcl of v%d", d.num);
                // The pixel's position is vPos: Direct3D takes no position input
                // of index 0 in ps_3_0 (Wine refuses it as Windows does).
                if (m == PS3 && usage == D3DDECLUSAGE_POSITION && index == 0)
                    return r_.Fail("a position input of index 0 in ps_3_0 (the pixel's position is vPos)");
                if (m == PS3)
                    for (const Decl& i : p.inputs)
                        if (i.usage == usage && i.index == index)
                            return r_.Fail("input semantic %d index %d declared twice", usage, index);
                p.inputs.push_back({d.type, d.num, d.mask, m == PS3 ? usage : D3DDECLUSAGE_COLOR,
                                    m == PS3 ? index : d.num});
            } else if (d.type == D3DSPR_TEXTURE && m == PS2) {
                if (d.num >= 8) return r_.Fail("dcl of t%d", d.num);
            } else if (d.type == D3DSPR_OUTPUT && m == VS3) {
                if (d.num >= 12) return r_.Fail("dcl of o%d", d.num);
                // One semantic names one vector: it cannot be declared twice.
                for (const Decl& o : p.outputs)
                    if (o.usage == usage && o.index == index)
                        return r_.Fail("output semantic %d index %d declared twice", usage, index);
                p.outputs.push_back({d.type, d.num, d.mask, usage, index});
            } else if (d.type == D3DSPR_SAMPLER && (m == PS2 || m == PS3 || m == VS3)) {
                if (d.num >= RegisterCount(m, D3DSPR_SAMPLER, false)) return r_.Fail("dcl of s%d", d.num);
                const DWORD type = ins.usage & D3DSP_TEXTURETYPE_MASK;
                SamplerKind kind = type == D3DSTT_2D ? kSampler2D : type == D3DSTT_CUBE ? kSamplerCube
                                   : type == D3DSTT_VOLUME ? kSamplerVolume : kNoSampler;
                if (kind == kNoSampler) return r_.Fail("sampler type %#x", type);
                p.samplers[d.num] = kind;
            } else if (d.type == D3DSPR_MISCTYPE && m == PS3) {
                if (d.num > 1) return r_.Fail("dcl of misc register %d", d.num);
            } else {
                return r_.Fail("dcl of a register of type %d", d.type);
            }
            if (sm2 && declared != 2) return r_.Fail("dcl of length %u", declared);
            p.code.push_back(ins);
            continue;
        }
        if (op == D3DSIO_DEF || op == D3DSIO_DEFI || op == D3DSIO_DEFB) {
            if ((op != D3DSIO_DEF) && !(m == VS2 || m == VS3 || m == PS3))
                return r_.Fail("defi/defb in this model");
            ins.hasDst = true;
            if (!ReadDst(ins.dst, ins)) return false;
            const int want = op == D3DSIO_DEF ? D3DSPR_CONST : op == D3DSIO_DEFI ? D3DSPR_CONSTINT : D3DSPR_CONSTBOOL;
            if (ins.dst.type != want || ins.dst.num >= RegisterCount(m, want, false))
                return r_.Fail("def of register %d of type %d", ins.dst.num, ins.dst.type);
            const int n = op == D3DSIO_DEFB ? 1 : 4;
            for (int i = 0; i < n; ++i)
                if (!r_.Read(ins.literal[i])) return false;
            if (sm2 && declared != static_cast<DWORD>(n + 1)) return r_.Fail("def of length %u", declared);
            p.code.push_back(ins);
            continue;
        }
        const OpShape shape = Shape(op, m);
        if (!shape.known) {
            const char* name = OpName(op);
            if (name) return r_.Fail("%s is not run", name);
            return r_.Fail("opcode %u is not in this model", op);
        }
        ins.hasDst = shape.dst;
        if (shape.dst && !ReadDst(ins.dst, ins)) return false;
        if (ins.predicated) {
            if (!ReadSrc(ins.pred, kPred)) return false;
        }
        ins.srcCount = shape.srcs;
        for (int i = 0; i < shape.srcs; ++i)
            if (!ReadSrc(ins.src[i], shape.kinds[i])) return false;
        if (sm2 && declared != r_.Pos() - start - 1)
            return r_.Fail("instruction %u says %u tokens, has %zu", op, declared, r_.Pos() - start - 1);

        // A matrix reads the rows after its register too.
        if (op >= D3DSIO_M4x4 && op <= D3DSIO_M3x2) {
            const int rows = op == D3DSIO_M4x4 || op == D3DSIO_M3x4 ? 4 : op == D3DSIO_M3x2 ? 2 : 3;
            const Src& mat = ins.src[1];
            if (mat.num + rows > RegisterCount(m, mat.type, false)) return r_.Fail("matrix rows past the registers");
            if (mat.type == D3DSPR_CONST && !mat.rel && mat.num + rows - 1 > p.maxConst) p.maxConst = mat.num + rows - 1;
            for (int i = 1; i < rows; ++i) {
                if (mat.type == D3DSPR_TEMP) p.temps.insert(mat.num + i);
                if (mat.type == D3DSPR_TEXTURE && !IsVertex(m)) p.texRegs.insert(mat.num + i);
                // The instruction is its rows' dp3/dp4s: each row is a read of
                // its register, and a vertex input read must be declared.
                if (mat.type == D3DSPR_INPUT && IsVertex(m) && !options.inputs && !declaredInput[mat.num + i])
                    return r_.Fail("matrix row v%d read without dcl", mat.num + i);
            }
        }
        // Register rules of the instruction.
        const Dst& d = ins.dst;
        if (shape.dst) {
            const bool addr = IsVertex(m) && d.type == D3DSPR_ADDR;
            if (addr && !(op == D3DSIO_MOVA || (m == VS1 && op == D3DSIO_MOV)))
                return r_.Fail("a0 written by opcode %u", op);
            if (op == D3DSIO_MOVA && !addr) return r_.Fail("mova into a register of type %d", d.type);
            if (d.type == D3DSPR_PREDICATE && op != D3DSIO_SETP) return r_.Fail("p0 written by opcode %u", op);
            if (op == D3DSIO_SETP && d.type != D3DSPR_PREDICATE) return r_.Fail("setp into type %d", d.type);
            if (m == PS14 && d.type == D3DSPR_TEXTURE && op != D3DSIO_TEXKILL)
                return r_.Fail("t registers are read-only in ps_1_4");
            if ((m == PS1) && (op == D3DSIO_TEX || op == D3DSIO_TEXCOORD) && d.type != D3DSPR_TEXTURE)
                return r_.Fail("tex/texcoord into a register of type %d", d.type);
            if (m == PS14 && (op == D3DSIO_TEX || op == D3DSIO_TEXCOORD) && d.type != D3DSPR_TEMP)
                return r_.Fail("texld/texcrd into a register of type %d", d.type);
            if (op == D3DSIO_TEXKILL && !(d.type == D3DSPR_TEMP || d.type == D3DSPR_TEXTURE))
                return r_.Fail("texkill of a register of type %d", d.type);
            if (op == D3DSIO_TEXKILL && d.type == D3DSPR_TEXTURE) p.texRegs.insert(d.num);
            if (d.type == D3DSPR_TEMP) p.temps.insert(d.num);
            if (d.type == D3DSPR_TEXTURE && m == PS1) p.texRegs.insert(d.num);
            if (d.type == D3DSPR_RASTOUT) p.rast[d.num] = true;
            if (d.type == D3DSPR_ATTROUT) p.attr[d.num] = true;
            if (d.type == D3DSPR_OUTPUT) (m == VS3 ? p.outRegs : p.texOut)[d.num] = true;
            if (d.type == D3DSPR_COLOROUT) p.colorOuts.insert(d.num);
            if (d.type == D3DSPR_DEPTHOUT) p.depthOut = true;
            if (d.type == D3DSPR_PREDICATE) p.usesPred = true;
        }
        if (m == PS1 && (op == D3DSIO_TEX || op == D3DSIO_TEXCOORD) && d.num >= 4)
            return r_.Fail("t%d", d.num);
        if (m == PS1 && op == D3DSIO_CND) {
            const Src& c = ins.src[0];
            if (c.type != D3DSPR_TEMP || c.num != 0 || c.swizzle != 0xFF)
                return r_.Fail("cnd's condition must be r0.a before ps_1_4");
        }
        if (m == PS14 && op == D3DSIO_TEX) {
            const Src& c = ins.src[0];
            if (!(c.type == D3DSPR_TEXTURE || (phaseSeen && c.type == D3DSPR_TEMP)))
                return r_.Fail("texld reads a register of type %d", c.type);
            if (d.num >= 6) return r_.Fail("texld into r%d", d.num);
            p.samplers[d.num] = kSampler2D;
        }
        if (m == PS14 && op == D3DSIO_TEXCOORD && ins.src[0].type != D3DSPR_TEXTURE)
            return r_.Fail("texcrd reads a register of type %d", ins.src[0].type);
        if (m == PS14 && !phaseSeen)
            for (int i = 0; i < ins.srcCount; ++i)
                if (ins.src[i].type == D3DSPR_INPUT) return r_.Fail("v registers before the phase in ps_1_4");
        if (m == PS1 && op == D3DSIO_TEX) p.samplers[d.num] = kSampler2D;
        if ((m == PS2 || m == PS3 || m == VS3) && (op == D3DSIO_TEX || op == D3DSIO_TEXLDL || op == D3DSIO_TEXLDD)) {
            const int s = ins.src[1].num;
            if (p.samplers[s] == kNoSampler) return r_.Fail("s%d sampled without dcl", s);
            if (op == D3DSIO_TEX && ins.control > 2) return r_.Fail("texld control %u", ins.control);
            if (op == D3DSIO_TEXLDL || op == D3DSIO_TEXLDD) p.needsLod = true;
            if (op == D3DSIO_TEX && ins.control == 2 && m == PS3) {}
        }
        if ((op == D3DSIO_IFC || op == D3DSIO_BREAKC || op == D3DSIO_SETP) &&
            (ins.control == D3DSPC_RESERVED0 || ins.control > D3DSPC_LE))
            return r_.Fail("comparison %u", ins.control);
        // Under a Direct3D 8 declaration a register it leaves out is still
        // read: Direct3D's default element, written by the writer.
        if (IsVertex(m) && !options.inputs)
            for (int i = 0; i < ins.srcCount; ++i)
                if (ins.src[i].type == D3DSPR_INPUT && !declaredInput[ins.src[i].num])
                    return r_.Fail("v%d read without dcl", ins.src[i].num);

        // Blocks.
        switch (op) {
        case D3DSIO_IF: case D3DSIO_IFC: blocks.push_back(D3DSIO_IF); break;
        case D3DSIO_ELSE:
            if (blocks.empty() || blocks.back() != D3DSIO_IF) return r_.Fail("else outside if");
            blocks.back() = D3DSIO_ELSE;
            break;
        case D3DSIO_ENDIF:
            if (blocks.empty() || (blocks.back() != D3DSIO_IF && blocks.back() != D3DSIO_ELSE))
                return r_.Fail("endif outside if");
            blocks.pop_back();
            break;
        case D3DSIO_LOOP: blocks.push_back(D3DSIO_LOOP); ++loopDepth_; p.usesLoop = true; break;
        case D3DSIO_REP: blocks.push_back(D3DSIO_REP); break;
        case D3DSIO_ENDLOOP:
        case D3DSIO_ENDREP: {
            const DWORD open = op == D3DSIO_ENDLOOP ? D3DSIO_LOOP : D3DSIO_REP;
            if (blocks.empty() || blocks.back() != open) return r_.Fail("end of a loop that is not open");
            blocks.pop_back();
            if (op == D3DSIO_ENDLOOP) --loopDepth_;
            break;
        }
        case D3DSIO_BREAK: case D3DSIO_BREAKC: case D3DSIO_BREAKP: {
            bool inLoop = false;
            for (DWORD b : blocks) inLoop |= b == D3DSIO_LOOP || b == D3DSIO_REP;
            if (!inLoop) return r_.Fail("break outside a loop");
            break;
        }
        case D3DSIO_LABEL:
            if (!blocks.empty()) return r_.Fail("label inside a block");
            if (!p.labels.insert(ins.src[0].num).second) return r_.Fail("label %d twice", ins.src[0].num);
            inLabel = true;
            mainEnded = true;
            break;
        case D3DSIO_RET:
            if (blocks.empty()) {
                inLabel = false;
                mainEnded = true;
            }
            break;
        case D3DSIO_CALL: case D3DSIO_CALLNZ: p.calls.insert(ins.src[0].num); break;
        default: break;
        }
        if (blocks.size() > 64) return r_.Fail("blocks nested too deep");
        p.code.push_back(ins);
    }
    if (!blocks.empty()) return r_.Fail("the stream ends inside a block");
    if (inLabel) return r_.Fail("the stream ends inside a label");
    for (int l : p.calls)
        if (!p.labels.count(l)) return r_.Fail("call of label %d, never defined", l);
    // ps_1_x's colour is r0 whether or not the shader writes it.
    if (m == PS1 || m == PS14) p.temps.insert(0);
    for (const Ins& ins : p.code) {
        if (ins.op == D3DSIO_DEF) p.defF[ins.dst.num] = &ins;
        if (ins.op == D3DSIO_DEFI) p.defI[ins.dst.num] = &ins;
        if (ins.op == D3DSIO_DEFB) p.defB[ins.dst.num] = &ins;
    }
    length = r_.Pos();
    return true;
}

// ---- GLSL ----

std::string Float(float f) {
    if (std::isnan(f)) f = 0.0f;
    if (std::isinf(f)) f = f > 0 ? 3.402823466e38f : -3.402823466e38f;
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

float AsFloatBits(DWORD v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

const char kHelpers[] =
    "const float vd_max = 3.402823466e38;\n"
    "float vd_rcp(float x) { return x == 0.0 ? vd_max : 1.0 / x; }\n"
    "float vd_rsq(float x) { float a = abs(x); return a == 0.0 ? vd_max : inversesqrt(a); }\n"
    "float vd_log(float x) { float a = abs(x); return a == 0.0 ? -vd_max : log2(a); }\n"
    "float vd_pow(float x, float y) { float a = abs(x); return a == 0.0 ? (y == 0.0 ? 1.0 : (y > 0.0 ? 0.0 : vd_max)) : exp2(y * log2(a)); }\n"
    "vec4 vd_sel(bvec4 c, vec4 a, vec4 b) { return vec4(c.x ? a.x : b.x, c.y ? a.y : b.y, c.z ? a.z : b.z, c.w ? a.w : b.w); }\n"
    "vec4 vd_lit(vec4 s) {\n"
    "    float p = clamp(s.w, -128.0, 128.0);\n"
    "    float z = (s.x > 0.0 && s.y > 0.0) ? vd_pow(s.y, p) : 0.0;\n"
    "    return vec4(1.0, max(s.x, 0.0), z, 1.0);\n"
    "}\n"
    "vec4 vd_nrm(vec4 s) { return s * vd_rsq(dot(s.xyz, s.xyz)); }\n"
    // What a sampler is handed: llvmpipe's reads outside the texture on NaN.
    // NaN becomes 0, and the rest is held within 2^16, where a texel index
    // still fits an integer. Compares, not min and max, so that NaN surely
    // takes the last branch.
    "vec4 vd_fin(vec4 c) {\n"
    "    const vec4 b = vec4(65536.0);\n"
    "    return vd_sel(lessThan(abs(c), b), c, vd_sel(greaterThan(c, vec4(0.0)), b, vd_sel(lessThan(c, vec4(0.0)), -b, vec4(0.0))));\n"
    "}\n";

const char kVs1Helpers[] =
    "vec4 vd_expp(float w) { float f = floor(w); return vec4(exp2(f), w - f, exp2(w), 1.0); }\n"
    "vec4 vd_logp(float w) {\n"
    "    float a = abs(w);\n"
    "    if (a == 0.0) return vec4(-vd_max, 1.0, -vd_max, 1.0);\n"
    "    float e = floor(log2(a));\n"
    "    return vec4(e, a / exp2(e), log2(a), 1.0);\n"
    "}\n";

// What the fixed pixel stages read for a colour a vertex shader leaves
// unwritten: opaque white diffuse, no specular. The register pages give no
// default; Wine's Direct3D 9 and 8 draw the diffuse white.
const char kUnwrittenDiffuse[] = "vec4(1.0)";
const char kUnwrittenSpecular[] = "vec4(0.0)";

const char kAlphaTest[] =
    "uniform float vd_AlphaRef;\nuniform int vd_AlphaFunc;\n"
    "void vd_alphaTest(float a) {\n"
    "    float v = floor(clamp(a, 0.0, 1.0) * 255.0 + 0.5);\n"
    "    bool pass = true;\n"
    "    if (vd_AlphaFunc == 1) pass = false;\n"
    "    else if (vd_AlphaFunc == 2) pass = v < vd_AlphaRef;\n"
    "    else if (vd_AlphaFunc == 3) pass = v == vd_AlphaRef;\n"
    "    else if (vd_AlphaFunc == 4) pass = v <= vd_AlphaRef;\n"
    "    else if (vd_AlphaFunc == 5) pass = v > vd_AlphaRef;\n"
    "    else if (vd_AlphaFunc == 6) pass = v != vd_AlphaRef;\n"
    "    else if (vd_AlphaFunc == 7) pass = v >= vd_AlphaRef;\n"
    "    if (!pass) discard;\n"
    "}\n";

// Fog blending is fixed function and follows pixel shaders below 3.0. The
// device says how: vd_Fog.x 0 none, 1 from the eye distance (w), 2 from the
// device depth, 3 the interpolated factor; vd_Fog.y the D3DFOGMODE of the
// first two.
const char kFog[] =
    "uniform ivec2 vd_Fog;\nuniform vec3 ffp_FogParams;\nuniform vec3 ffp_FogColor;\n"
    "vec3 vd_fog(vec3 c) {\n"
    "    if (vd_Fog.x == 0) return c;\n"
    "    float f = gl_FogFragCoord;\n"
    "    if (vd_Fog.x < 3) {\n"
    "        float d = vd_Fog.x == 1 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n"
    "        if (vd_Fog.y == 1) f = exp(-d * ffp_FogParams.z);\n"
    "        else if (vd_Fog.y == 2) f = exp(-(d * ffp_FogParams.z) * (d * ffp_FogParams.z));\n"
    "        else f = (ffp_FogParams.y - d) / (ffp_FogParams.y - ffp_FogParams.x);\n"
    "    }\n"
    "    return mix(ffp_FogColor, c, clamp(f, 0.0, 1.0));\n"
    "}\n";

const char* Comparison(DWORD c) {
    switch (c) {
    case D3DSPC_GT: return ">";
    case D3DSPC_EQ: return "==";
    case D3DSPC_GE: return ">=";
    case D3DSPC_LT: return "<";
    case D3DSPC_NE: return "!=";
    default: return "<=";
    }
}

const char* VectorComparison(DWORD c) {
    switch (c) {
    case D3DSPC_GT: return "greaterThan";
    case D3DSPC_EQ: return "equal";
    case D3DSPC_GE: return "greaterThanEqual";
    case D3DSPC_LT: return "lessThan";
    case D3DSPC_NE: return "notEqual";
    default: return "lessThanEqual";
    }
}

class Writer {
public:
    Writer(const Parsed& p, const Options& o) : p_(p), o_(o), vs_(IsVertex(p.model)), ps1_(p.model == PS1 || p.model == PS14) {}
    std::string Run(Translation& t);

private:
    std::string RegName(const Reg& r) const;
    std::string Index(const Reg& r, int offset) const;
    std::string Value(const Src& s, int offset = 0) const;  // vec4
    std::string Scalar(const Src& s, char comp) const { return "(" + Value(s) + ")." + comp; }
    std::string Condition(const Src& s) const;  // bool
    void Assign(const Ins& ins, const std::string& value, bool deferred = false);
    void Emit(const Ins& ins);
    std::string Compute(const Ins& ins);
    std::string Sample(const Ins& ins);
    bool Finite(const Src& s) const;
    void Line(const std::string& s) { body_ += std::string(static_cast<size_t>(indent_) * 4, ' ') + s + "\n"; }

    const Parsed& p_;
    const Options& o_;
    bool vs_, ps1_;
    std::string body_;
    int indent_ = 1;
    int loops_ = 0;      // loop/rep blocks so far, for unique names
    std::vector<std::string> loopNames_;
    std::string pending_;  // co-issued write held back
};

std::string Writer::Index(const Reg& r, int offset) const {
    std::string base;
    if (r.relType == D3DSPR_LOOP) base = "vd_aL";
    else base = std::string("vd_a0.") + "xyzw"[r.relComp];
    return "(" + base + " + " + std::to_string(r.num + offset) + ")";
}

std::string Writer::RegName(const Reg& r) const {
    const std::string n = std::to_string(r.num);
    switch (r.type) {
    case D3DSPR_TEMP: return "vd_r" + n;
    case D3DSPR_INPUT: return "vd_v" + n;
    case D3DSPR_TEXTURE: return vs_ ? "vd_a0" : "vd_t" + n;
    case D3DSPR_RASTOUT: return r.num == 0 ? "vd_oPos" : r.num == 1 ? "vd_oFog" : "vd_oPts";
    case D3DSPR_ATTROUT: return "vd_oD" + n;
    case D3DSPR_OUTPUT: return p_.model == VS3 ? "vd_o" + n : "vd_oT" + n;
    case D3DSPR_COLOROUT: return "vd_oC" + n;
    case D3DSPR_DEPTHOUT: return "vd_oDepth";
    case D3DSPR_MISCTYPE: return r.num == 0 ? "vd_vPos" : "vd_vFace";
    case D3DSPR_PREDICATE: return "vd_p0";
    default: return "vd_r0";
    }
}

std::string Writer::Value(const Src& s, int offset) const {
    std::string v;
    const char* arr = vs_ ? "vd_vc" : "vd_pc";
    if (s.type == D3DSPR_CONST) {
        if (s.rel) {
            v = std::string(vs_ ? "vd_vcr" : "vd_pcr") + "(" + Index(s, offset) + ")";
        } else {
            const int k = s.num + offset;
            if (p_.defF.count(k)) v = "vd_d" + std::to_string(k);
            else v = std::string(arr) + "[" + std::to_string(k) + "]";
            if (ps1_) v = "clamp(" + v + ", -1.0, 1.0)";
        }
    } else {
        Reg r = s;
        r.num += offset;
        v = RegName(r);
    }
    if (s.swizzle != 0xE4) {
        v += ".";
        for (int i = 0; i < 4; ++i) v += "xyzw"[(s.swizzle >> (2 * i)) & 3];
    }
    switch (s.mod << D3DSP_SRCMOD_SHIFT) {
    case D3DSPSM_NEG: return "(-" + v + ")";
    case D3DSPSM_BIAS: return "(" + v + " - 0.5)";
    case D3DSPSM_BIASNEG: return "(0.5 - " + v + ")";
    case D3DSPSM_SIGN: return "(2.0 * " + v + " - 1.0)";
    case D3DSPSM_SIGNNEG: return "(1.0 - 2.0 * " + v + ")";
    case D3DSPSM_COMP: return "(1.0 - " + v + ")";
    case D3DSPSM_X2: return "(2.0 * " + v + ")";
    case D3DSPSM_X2NEG: return "(-2.0 * " + v + ")";
    case D3DSPSM_DZ: return "(" + v + " / " + v + ".z)";
    case D3DSPSM_DW: return "(" + v + " / " + v + ".w)";
    case D3DSPSM_ABS: return "abs(" + v + ")";
    case D3DSPSM_ABSNEG: return "(-abs(" + v + "))";
    default: return v;
    }
}

std::string Writer::Condition(const Src& s) const {
    std::string c;
    if (s.type == D3DSPR_CONSTBOOL) {
        auto it = p_.defB.find(s.num);
        if (it != p_.defB.end()) c = it->second->literal[0] ? "true" : "false";
        else c = std::string(vs_ ? "vd_vb[" : "vd_pb[") + std::to_string(s.num) + "]";
    } else {
        c = std::string("vd_p0.") + "xyzw"[s.swizzle & 3];
    }
    return (s.mod << D3DSP_SRCMOD_SHIFT) == D3DSPSM_NOT ? "!" + c : c;
}

// Writes `value` (a vec4, or a bvec4 for p0) to the destination's components.
void Writer::Assign(const Ins& ins, const std::string& value, bool deferred) {
    const Dst& d = ins.dst;
    std::string v = "(" + value + ")";
    if (d.type != D3DSPR_PREDICATE) {
        if (d.shift > 0) v = "(" + v + " * " + Float(static_cast<float>(1 << d.shift)) + ")";
        if (d.shift < 0) v = "(" + v + " * " + Float(1.0f / static_cast<float>(1 << -d.shift)) + ")";
        if (d.saturate) v = "clamp(" + v + ", 0.0, 1.0)";
        if (ps1_) v = "clamp(" + v + ", -1.0, 1.0)";
    }
    const bool addr = vs_ && d.type == D3DSPR_ADDR;
    std::string name = RegName(d);
    std::string text;
    if (ins.predicated) {
        Line("vd_w = " + (d.type == D3DSPR_PREDICATE ? "vec4(" + v + ")" : v) + ";");
        for (int i = 0; i < 4; ++i) {
            if (!(d.mask & (1u << i))) continue;
            const char c = "xyzw"[i];
            std::string cond = std::string("vd_p0.") + "xyzw"[(ins.pred.swizzle >> (2 * i)) & 3];
            if ((ins.pred.mod << D3DSP_SRCMOD_SHIFT) == D3DSPSM_NOT) cond = "!" + cond;
            std::string src = std::string("vd_w.") + c;
            if (addr) src = "int(" + src + ")";
            if (d.type == D3DSPR_PREDICATE) src = "(" + src + " != 0.0)";
            Line("if (" + cond + ") " + name + "." + c + " = " + src + ";");
        }
        return;
    }
    std::string mask;
    for (int i = 0; i < 4; ++i)
        if (d.mask & (1u << i)) mask += "xyzw"[i];
    if (mask.empty()) return;
    if (addr) v = "ivec4(" + v + ")";
    text = name + "." + mask + " = (" + v + ")." + mask + ";";
    if (deferred) {
        Line("vec4 vd_co = " + value + ";");
        pending_ = name + "." + mask + " = vd_co." + mask + ";";
        // The value must go through the same shift and clamp when written.
        std::string w = "vd_co";
        if (d.shift > 0) w = "(" + w + " * " + Float(static_cast<float>(1 << d.shift)) + ")";
        if (d.shift < 0) w = "(" + w + " * " + Float(1.0f / static_cast<float>(1 << -d.shift)) + ")";
        if (d.saturate) w = "clamp(" + w + ", 0.0, 1.0)";
        if (ps1_) w = "clamp(" + w + ", -1.0, 1.0)";
        pending_ = name + "." + mask + " = (" + w + ")." + mask + ";";
        return;
    }
    Line(text);
}

// A source known to be a finite number at every pixel: an interpolated or
// zeroed input, vPos/vFace, or a def constant (written finite), read without
// a division. Anything computed, or set by the application, may not be.
bool Writer::Finite(const Src& s) const {
    const DWORD mod = s.mod << D3DSP_SRCMOD_SHIFT;
    if (mod == D3DSPSM_DZ || mod == D3DSPSM_DW) return false;
    if (vs_) return s.type == D3DSPR_CONST && !s.rel && p_.defF.count(s.num);
    switch (s.type) {
    case D3DSPR_TEXTURE: case D3DSPR_INPUT: case D3DSPR_MISCTYPE: return true;
    case D3DSPR_CONST: return !s.rel && p_.defF.count(s.num) != 0;
    default: return false;
    }
}

std::string Writer::Sample(const Ins& ins) {
    // ps_1_1..1_3: tex tN samples stage N at texcoord N; ps_1_4: texld rN, src.
    std::string coord, sampler;
    SamplerKind kind = kSampler2D;
    DWORD control = ins.control;
    int stage;
    if (p_.model == PS1) {
        stage = ins.dst.num;
        coord = "gl_TexCoord[" + std::to_string(stage) + "]";
        control = 0;
    } else if (p_.model == PS14) {
        stage = ins.dst.num;
        coord = Value(ins.src[0]);
        control = 0;
    } else {
        stage = ins.src[1].num;
        kind = p_.samplers[stage];
        coord = Value(ins.src[0]);
    }
    sampler = (vs_ ? "vd_vs" : "vd_ps") + std::to_string(stage);
    const char* fn2 = kind == kSamplerCube ? "textureCube" : kind == kSamplerVolume ? "texture3D" : "texture2D";
    const char* sw = kind == kSampler2D ? ".xy" : ".xyz";
    // Only a coordinate that may not be finite pays for the guard; texldp's
    // divides here, so that its quotient is guarded too.
    const bool projected = control == 1 && kind != kSamplerCube && ins.op == D3DSIO_TEX;
    std::string c = "(" + coord + ")";
    if (projected) c = "vd_fin(" + c + " / " + c + ".w)";
    else if (p_.model != PS1 && !Finite(ins.src[0])) c = "vd_fin(" + c + ")";
    auto gradient = [&](const Src& g) {
        const std::string v = "(" + Value(g) + ")";
        return Finite(g) ? v : "vd_fin(" + v + ")";
    };
    std::string r;
    if (ins.op == D3DSIO_TEXLDL) {
        r = std::string(fn2) + "Lod(" + sampler + ", " + c + sw + ", " + c + ".w)";
    } else if (ins.op == D3DSIO_TEXLDD) {
        r = std::string(fn2) + "GradARB(" + sampler + ", " + c + sw + ", " + gradient(ins.src[2]) + sw + ", " +
            gradient(ins.src[3]) + sw + ")";
    } else if (projected) {
        r = std::string(fn2) + "(" + sampler + ", " + c + sw + ")";
    } else if (control == 1) {  // texldp of a cube: the direction needs no division
        r = std::string(fn2) + "(" + sampler + ", " + c + ".xyz)";
    } else if (control == 2) {  // texldb
        r = std::string(fn2) + "(" + sampler + ", " + c + sw + ", " + c + ".w)";
    } else {
        r = std::string(fn2) + "(" + sampler + ", " + c + sw + ")";
    }
    if (p_.model == PS2 || p_.model == PS3 || p_.model == VS3) {
        const DWORD s = ins.src[1].swizzle;
        if (s != 0xE4) {
            r += ".";
            for (int i = 0; i < 4; ++i) r += "xyzw"[(s >> (2 * i)) & 3];
        }
    }
    return r;
}

std::string Writer::Compute(const Ins& ins) {
    auto v = [&](int i) { return Value(ins.src[i]); };
    auto w = [&](int i) { return Scalar(ins.src[i], 'w'); };
    auto x = [&](int i) { return Scalar(ins.src[i], 'x'); };
    switch (ins.op) {
    case D3DSIO_MOV: return v(0);
    case D3DSIO_ADD: return v(0) + " + " + v(1);
    case D3DSIO_SUB: return v(0) + " - " + v(1);
    case D3DSIO_MUL: return v(0) + " * " + v(1);
    case D3DSIO_MAD: return v(0) + " * " + v(1) + " + " + v(2);
    case D3DSIO_DP3: return "vec4(dot((" + v(0) + ").xyz, (" + v(1) + ").xyz))";
    case D3DSIO_DP4: return "vec4(dot(" + v(0) + ", " + v(1) + "))";
    case D3DSIO_MIN: return "min(" + v(0) + ", " + v(1) + ")";
    case D3DSIO_MAX: return "max(" + v(0) + ", " + v(1) + ")";
    case D3DSIO_SLT: return "vec4(lessThan(" + v(0) + ", " + v(1) + "))";
    case D3DSIO_SGE: return "vec4(greaterThanEqual(" + v(0) + ", " + v(1) + "))";
    case D3DSIO_RCP: return "vec4(vd_rcp(" + w(0) + "))";
    case D3DSIO_RSQ: return "vec4(vd_rsq(" + w(0) + "))";
    case D3DSIO_EXP: return "vec4(exp2(" + w(0) + "))";
    case D3DSIO_LOG: return "vec4(vd_log(" + w(0) + "))";
    case D3DSIO_EXPP: return p_.model == VS1 ? "vd_expp(" + w(0) + ")" : "vec4(exp2(" + w(0) + "))";
    case D3DSIO_LOGP: return p_.model == VS1 ? "vd_logp(" + w(0) + ")" : "vec4(vd_log(" + w(0) + "))";
    case D3DSIO_LIT: return "vd_lit(" + v(0) + ")";
    case D3DSIO_DST:
        return "vec4(1.0, " + Scalar(ins.src[0], 'y') + " * " + Scalar(ins.src[1], 'y') + ", " +
               Scalar(ins.src[0], 'z') + ", " + w(1) + ")";
    case D3DSIO_LRP: return "mix(" + v(2) + ", " + v(1) + ", " + v(0) + ")";
    case D3DSIO_FRC: return "fract(" + v(0) + ")";
    case D3DSIO_ABS: return "abs(" + v(0) + ")";
    case D3DSIO_NRM: return "vd_nrm(" + v(0) + ")";
    case D3DSIO_POW: return "vec4(vd_pow(" + w(0) + ", " + w(1) + "))";
    case D3DSIO_CRS: return "vec4(cross((" + v(0) + ").xyz, (" + v(1) + ").xyz), 0.0)";
    case D3DSIO_SGN: return "sign(" + v(0) + ")";
    case D3DSIO_SINCOS: {
        const std::string a = p_.model == VS3 || p_.model == PS3 ? w(0) : w(0);
        return "vec4(cos(" + a + "), sin(" + a + "), 0.0, 0.0)";
    }
    case D3DSIO_MOVA: return "floor(abs(" + v(0) + ") + 0.5) * sign(" + v(0) + ")";
    case D3DSIO_CMP: return "vd_sel(greaterThanEqual(" + v(0) + ", vec4(0.0)), " + v(1) + ", " + v(2) + ")";
    case D3DSIO_CND:
        return "vd_sel(greaterThan(" + v(0) + ", vec4(0.5)), " + v(1) + ", " + v(2) + ")";
    case D3DSIO_DP2ADD: return "vec4(dot((" + v(0) + ").xy, (" + v(1) + ").xy) + " + x(2) + ")";
    case D3DSIO_DSX: return "dFdx(" + v(0) + ")";
    case D3DSIO_DSY: return "dFdy(" + v(0) + ")";
    case D3DSIO_M4x4: case D3DSIO_M4x3: case D3DSIO_M3x4: case D3DSIO_M3x3: case D3DSIO_M3x2: {
        const bool four = ins.op == D3DSIO_M4x4 || ins.op == D3DSIO_M4x3;
        const int rows = ins.op == D3DSIO_M4x4 || ins.op == D3DSIO_M3x4 ? 4 : ins.op == D3DSIO_M3x2 ? 2 : 3;
        std::string r = "vec4(";
        for (int i = 0; i < 4; ++i) {
            if (i) r += ", ";
            if (i >= rows) {
                r += "0.0";
                continue;
            }
            if (four) r += "dot(" + v(0) + ", " + Value(ins.src[1], i) + ")";
            else r += "dot((" + v(0) + ").xyz, (" + Value(ins.src[1], i) + ").xyz)";
        }
        return r + ")";
    }
    default: return "vec4(0.0)";
    }
}

void Writer::Emit(const Ins& ins) {
    switch (ins.op) {
    case D3DSIO_NOP: case D3DSIO_DCL: case D3DSIO_DEF: case D3DSIO_DEFI: case D3DSIO_DEFB: return;
    case D3DSIO_IF: Line("if (" + Condition(ins.src[0]) + ") {"); ++indent_; return;
    case D3DSIO_IFC:
        Line("if (" + Scalar(ins.src[0], 'x') + " " + Comparison(ins.control) + " " + Scalar(ins.src[1], 'x') + ") {");
        ++indent_;
        return;
    case D3DSIO_ELSE: --indent_; Line("} else {"); ++indent_; return;
    case D3DSIO_ENDIF: --indent_; Line("}"); return;
    case D3DSIO_LOOP: case D3DSIO_REP: {
        const Src& i = ins.src[ins.op == D3DSIO_LOOP ? 1 : 0];
        auto it = p_.defI.find(i.num);
        std::string value;
        if (it != p_.defI.end()) {
            value = "ivec4(";
            for (int k = 0; k < 4; ++k)
                value += (k ? ", " : "") + std::to_string(static_cast<int32_t>(it->second->literal[k]));
            value += ")";
        } else {
            value = std::string(vs_ ? "vd_vi[" : "vd_pi[") + std::to_string(i.num) + "]";
        }
        const std::string n = std::to_string(loops_++);
        Line("{");
        ++indent_;
        Line("ivec4 vd_i" + n + " = " + value + ";");
        if (ins.op == D3DSIO_LOOP) Line("int vd_saved" + n + " = vd_aL;\n" + std::string(indent_ * 4, ' ') + "vd_aL = vd_i" + n + ".y;");
        // Direct3D counts at most 255 iterations.
        Line("for (int vd_n" + n + " = 0; vd_n" + n + " < vd_i" + n + ".x && vd_n" + n + " < 255; ++vd_n" + n + ") {");
        ++indent_;
        loopNames_.push_back(n);
        return;
    }
    case D3DSIO_ENDLOOP: case D3DSIO_ENDREP: {
        const std::string n = loopNames_.back();
        loopNames_.pop_back();
        if (ins.op == D3DSIO_ENDLOOP) Line("vd_aL += vd_i" + n + ".z;");
        --indent_;
        Line("}");
        if (ins.op == D3DSIO_ENDLOOP) Line("vd_aL = vd_saved" + n + ";");
        --indent_;
        Line("}");
        return;
    }
    case D3DSIO_BREAK: Line("break;"); return;
    case D3DSIO_BREAKC:
        Line("if (" + Scalar(ins.src[0], 'x') + " " + Comparison(ins.control) + " " + Scalar(ins.src[1], 'x') + ") break;");
        return;
    case D3DSIO_BREAKP: Line("if (" + Condition(ins.src[0]) + ") break;"); return;
    case D3DSIO_CALL: Line("vd_l" + std::to_string(ins.src[0].num) + "();"); return;
    case D3DSIO_CALLNZ:
        Line("if (" + Condition(ins.src[1]) + ") vd_l" + std::to_string(ins.src[0].num) + "();");
        return;
    case D3DSIO_RET:
        if (indent_ == 1) {
            body_ += "}\n";
            indent_ = 0;
        } else {
            Line("return;");
        }
        return;
    case D3DSIO_LABEL:
        if (indent_ != 0) body_ += "}\n";
        body_ += "void vd_l" + std::to_string(ins.src[0].num) + "() {\n";
        indent_ = 1;
        return;
    case D3DSIO_TEXKILL: {
        const std::string r = RegName(ins.dst);
        std::string cond;
        const DWORD mask = ps1_ ? 7u : ins.dst.mask;
        for (int i = 0; i < 4; ++i)
            if (mask & (1u << i)) cond += (cond.empty() ? "" : " || ") + r + "." + "xyzw"[i] + " < 0.0";
        if (!cond.empty()) Line("if (" + cond + ") discard;");
        return;
    }
    case D3DSIO_TEXCOORD: {
        if (p_.model == PS1) {  // the coordinates, clamped, as a colour
            const std::string n = std::to_string(ins.dst.num);
            Assign(ins, "vec4(clamp(gl_TexCoord[" + n + "].xyz, 0.0, 1.0), 1.0)");
        } else {
            Assign(ins, "vec4((" + Value(ins.src[0]) + ").xyz, 1.0)");
        }
        return;
    }
    case D3DSIO_TEX: case D3DSIO_TEXLDL: case D3DSIO_TEXLDD: Assign(ins, Sample(ins)); return;
    case D3DSIO_SETP:
        Assign(ins, std::string(VectorComparison(ins.control)) + "(" + Value(ins.src[0]) + ", " + Value(ins.src[1]) + ")");
        return;
    case D3DSIO_MOV:
        if (vs_ && ins.dst.type == D3DSPR_ADDR) {  // vs_1_1 rounds toward minus infinity
            Assign(ins, "floor(" + Value(ins.src[0]) + ")");
            return;
        }
        break;
    default: break;
    }
    Assign(ins, Compute(ins));
}

std::string InputExpression(int usage, int index) {
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return index == 0 ? "gl_Vertex" : "vec4(0.0, 0.0, 0.0, 1.0)";
    case D3DDECLUSAGE_NORMAL: return index == 0 ? "vec4(gl_Normal, 1.0)" : "vec4(0.0, 0.0, 0.0, 1.0)";
    case D3DDECLUSAGE_COLOR:
        return index == 0 ? "gl_Color" : index == 1 ? "gl_SecondaryColor" : "vec4(0.0, 0.0, 0.0, 1.0)";
    case D3DDECLUSAGE_TEXCOORD:
        return index < 8 ? "gl_MultiTexCoord" + std::to_string(index) : "vec4(0.0, 0.0, 0.0, 1.0)";
    case D3DDECLUSAGE_PSIZE: return index == 0 ? "vd_pointSize" : "vec4(0.0, 0.0, 0.0, 1.0)";
    default: return "vec4(0.0, 0.0, 0.0, 1.0)";  // elements an FVF cannot carry
    }
}

// Between a vs_3_0 output and a ps_3_0 input of the same usage.
std::string Varying(int usage, int index, bool& builtin) {
    builtin = true;
    if (usage == D3DDECLUSAGE_COLOR && index == 0) return "gl_Color";
    if (usage == D3DDECLUSAGE_COLOR && index == 1) return "gl_SecondaryColor";
    if (usage == D3DDECLUSAGE_TEXCOORD && index < 8) return "gl_TexCoord[" + std::to_string(index) + "]";
    builtin = false;
    return "vd_io" + std::to_string(usage) + "_" + std::to_string(index);
}

std::string MaskOf(DWORD mask) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) s += "xyzw"[i];
    return s.empty() ? "xyzw" : s;
}

std::string Writer::Run(Translation& t) {
    const Model m = p_.model;
    std::string head = "#version 120\n";
    if (!vs_ && p_.needsLod) head += "#extension GL_ARB_shader_texture_lod : require\n";
    const char pre = vs_ ? 'v' : 'p';
    int floats = 0;
    if (p_.relConst) floats = vs_ ? 256 : 224;
    else floats = p_.maxConst + 1;
    t.floatConstants = floats;
    t.intConstants = p_.usesInt;
    t.boolConstants = p_.usesBool;
    std::string decl;
    if (floats > 0) decl += std::string("uniform vec4 vd_") + pre + "c[" + std::to_string(floats) + "];\n";
    if (p_.usesInt) decl += std::string("uniform ivec4 vd_") + pre + "i[16];\n";
    if (p_.usesBool) decl += std::string("uniform bool vd_") + pre + "b[16];\n";
    for (auto& d : p_.defF) {
        std::string v = "vec4(";
        for (int i = 0; i < 4; ++i) {
            float f = AsFloatBits(d.second->literal[i]);
            if (ps1_) f = f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f;  // NaN stays, printed as 0
            v += (i ? ", " : "") + Float(f);
        }
        decl += "const vec4 vd_d" + std::to_string(d.first) + " = " + v + ");\n";
    }
    decl += kHelpers;
    if (m == VS1) decl += kVs1Helpers;
    if (p_.relConst) {
        // Out-of-range indices read zero rather than whatever lies there.
        decl += std::string("vec4 vd_") + pre + "cr(int i) {\n";
        for (auto& d : p_.defF) decl += "    if (i == " + std::to_string(d.first) + ") return vd_d" + std::to_string(d.first) + ";\n";
        decl += "    if (i < 0 || i >= " + std::to_string(floats) + ") return vec4(0.0);\n";
        decl += std::string("    return vd_") + pre + "c[i];\n}\n";
    }
    for (int s = 0; s < 16; ++s) {
        if (p_.samplers[s] == kNoSampler) continue;
        const char* type = p_.samplers[s] == kSamplerCube ? "samplerCube"
                           : p_.samplers[s] == kSamplerVolume ? "sampler3D" : "sampler2D";
        decl += std::string("uniform ") + type + " vd_" + pre + "s" + std::to_string(s) + ";\n";
        t.samplers[s] = p_.samplers[s];
    }
    // Registers are globals so that subroutines share them.
    std::string init;
    decl += "vec4 vd_w;\n";
    for (int r : p_.temps) {
        decl += "vec4 vd_r" + std::to_string(r) + ";\n";
        init += "    vd_r" + std::to_string(r) + " = vec4(0.0);\n";
    }
    if (vs_) {
        decl += "uniform vec2 vd_PixelOffset;\nivec4 vd_a0;\nint vd_aL;\n";
        init += "    vd_a0 = ivec4(0);\n    vd_aL = 0;\n";
        bool pointSize = false;
        for (int i = 0; i < 16; ++i) {
            int usage = -1, index = 0;
            for (const Decl& d : p_.inputs)
                if (d.num == i) {
                    usage = d.usage;
                    index = d.index;
                }
            if (usage < 0 && o_.inputs && o_.inputs[i].usage != 0xFF) {
                usage = o_.inputs[i].usage;
                index = o_.inputs[i].index;
            }
            if (usage < 0 && !o_.inputs) continue;  // never read: the reader checked
            if (usage == D3DDECLUSAGE_PSIZE && index == 0) pointSize = true;
            decl += "vec4 vd_v" + std::to_string(i) + ";\n";
            init += "    vd_v" + std::to_string(i) + " = " + InputExpression(usage, index) + ";\n";
        }
        if (pointSize) decl += "attribute vec4 vd_pointSize;\n";
        if (m == VS3) {
            for (int i = 0; i < 12; ++i) {
                decl += "vec4 vd_o" + std::to_string(i) + ";\n";
                init += "    vd_o" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
            }
        } else {
            decl += "vec4 vd_oPos;\nvec4 vd_oFog;\nvec4 vd_oPts;\nvec4 vd_oD0;\nvec4 vd_oD1;\n";
            init += "    vd_oPos = vec4(0.0, 0.0, 0.0, 1.0);\n    vd_oFog = vec4(0.0);\n    vd_oPts = vec4(0.0);\n"
                    "    vd_oD0 = " + std::string(kUnwrittenDiffuse) + ";\n    vd_oD1 = " + kUnwrittenSpecular + ";\n";
            for (int i = 0; i < 8; ++i) {
                if (!p_.texOut[i]) continue;
                decl += "vec4 vd_oT" + std::to_string(i) + ";\n";
                init += "    vd_oT" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
            }
        }
    } else {
        decl += kAlphaTest;
        if (m == PS3) {
            for (int i = 0; i < 10; ++i) {
                decl += "vec4 vd_v" + std::to_string(i) + ";\n";
                init += "    vd_v" + std::to_string(i) + " = vec4(0.0);\n";
            }
            std::set<std::string> varyings;
            for (const Decl& d : p_.inputs) {
                bool builtin;
                std::string name = Varying(d.usage, d.index, builtin);
                if (d.usage == D3DDECLUSAGE_FOG) {
                    name = "vec4(gl_FogFragCoord)";
                } else if (!builtin && varyings.insert(name).second) {
                    // Linked alone, or with a vertex stage that does not write it, it reads 0.
                    decl += "#ifdef VD_UNFED_" + name + "\nconst vec4 " + name + " = vec4(0.0);\n#else\nvarying vec4 " +
                            name + ";\n#endif\n";
                    t.varyingsIn.push_back(name);
                }
                const std::string mk = MaskOf(d.mask);
                init += "    vd_v" + std::to_string(d.num) + "." + mk + " = " + name + "." + mk + ";\n";
            }
            decl += "vec4 vd_vPos;\nvec4 vd_vFace;\n";
            init += "    vd_vPos = vec4(floor(gl_FragCoord.xy), 0.0, 0.0);\n"
                    "    vd_vFace = vec4(gl_FrontFacing ? 1.0 : -1.0);\n";
        } else {
            decl += kFog;
            decl += "vec4 vd_v0;\nvec4 vd_v1;\n";
            init += "    vd_v0 = gl_Color;\n    vd_v1 = gl_SecondaryColor;\n";
        }
        if (m == PS1) {
            for (int r : p_.texRegs) {
                decl += "vec4 vd_t" + std::to_string(r) + ";\n";
                init += "    vd_t" + std::to_string(r) + " = vec4(0.0);\n";
            }
        } else if (m == PS14 || m == PS2) {
            for (int r : p_.texRegs) {
                decl += "vec4 vd_t" + std::to_string(r) + ";\n";
                init += "    vd_t" + std::to_string(r) + " = gl_TexCoord[" + std::to_string(r) + "];\n";
            }
        }
        if (m == PS2 || m == PS3) {
            for (int i = 0; i < 4; ++i) {
                decl += "vec4 vd_oC" + std::to_string(i) + ";\n";
                init += "    vd_oC" + std::to_string(i) + " = vec4(0.0);\n";
            }
            decl += "vec4 vd_oDepth;\n";
            init += "    vd_oDepth = vec4(gl_FragCoord.z);\n";
        }
    }
    if (p_.usesPred) {
        decl += "bvec4 vd_p0;\n";
        init += "    vd_p0 = bvec4(false);\n";
    }
    for (int l : p_.labels) decl += "void vd_l" + std::to_string(l) + "();\n";

    // The program.
    body_ = "void vd_main() {\n";
    for (size_t i = 0; i < p_.code.size(); ++i) {
        const Ins& ins = p_.code[i];
        const bool coissued = i + 1 < p_.code.size() && p_.code[i + 1].coissue && ins.hasDst &&
                              ins.op != D3DSIO_TEX && ins.op != D3DSIO_TEXCOORD && ins.op != D3DSIO_TEXKILL;
        if (coissued) {
            // Both halves read the registers as they were before the pair.
            Line("{");
            ++indent_;
            Assign(ins, Compute(ins), true);
            std::string held = pending_;
            pending_.clear();
            Emit(p_.code[++i]);
            Line(held);
            --indent_;
            Line("}");
            continue;
        }
        Emit(ins);
    }
    if (indent_ != 0) body_ += "}\n";

    std::string main = "void main() {\n" + init + "    vd_main();\n";
    if (vs_) {
        if (m == VS3) {
            bool position = false;
            main += std::string("    gl_FrontColor = ") + kUnwrittenDiffuse + ";\n    gl_BackColor = gl_FrontColor;\n" +
                    "    gl_FrontSecondaryColor = " + kUnwrittenSpecular +
                    ";\n    gl_BackSecondaryColor = gl_FrontSecondaryColor;\n";
            for (const Decl& d : p_.outputs) {
                const std::string o = "vd_o" + std::to_string(d.num);
                const std::string mk = MaskOf(d.mask);
                // Point size feeds GL's rasterizer and, like any other semantic
                // but the position, the pixel shader's input of the same name.
                const std::string name = "vd_io" + std::to_string(d.usage) + "_" + std::to_string(d.index);
                auto varying = [&] {
                    if (std::find(t.varyingsOut.begin(), t.varyingsOut.end(), name) == t.varyingsOut.end()) {
                        decl += "varying vec4 " + name + ";\n";
                        t.varyingsOut.push_back(name);
                    }
                    // The whole register: GL links an input only to an output
                    // written in full, and the pixel shader reads the components
                    // of its own mask.
                    main += "    " + name + " = " + o + ";\n";
                };
                if (d.usage == D3DDECLUSAGE_POSITION && d.index == 0) {
                    main += "    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);\n    gl_Position." + mk + " = " + o + "." + mk + ";\n";
                    position = true;
                } else if (d.usage == D3DDECLUSAGE_COLOR && d.index < 2) {
                    const char* f = d.index == 0 ? "gl_FrontColor" : "gl_FrontSecondaryColor";
                    const char* b = d.index == 0 ? "gl_BackColor" : "gl_BackSecondaryColor";
                    main += std::string("    ") + f + "." + mk + " = " + o + "." + mk + ";\n";
                    main += std::string("    ") + b + "." + mk + " = " + o + "." + mk + ";\n";
                } else if (d.usage == D3DDECLUSAGE_TEXCOORD && d.index < 8) {
                    main += "    gl_TexCoord[" + std::to_string(d.index) + "]." + mk + " = " + o + "." + mk + ";\n";
                } else if (d.usage == D3DDECLUSAGE_FOG) {
                    main += "    gl_FogFragCoord = " + o + "." + mk[0] + ";\n";
                } else if (d.usage == D3DDECLUSAGE_PSIZE) {
                    main += "    gl_PointSize = " + o + "." + mk[0] + ";\n";
                    t.writesPointSize = true;
                    varying();
                } else {
                    varying();
                }
            }
            if (!position) main += "    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);\n";
        } else {
            main += "    gl_Position = vd_oPos;\n";
            main += "    gl_FrontColor = vd_oD0;\n    gl_BackColor = vd_oD0;\n"
                    "    gl_FrontSecondaryColor = vd_oD1;\n    gl_BackSecondaryColor = vd_oD1;\n";
            for (int i = 0; i < 8; ++i)
                if (p_.texOut[i]) main += "    gl_TexCoord[" + std::to_string(i) + "] = vd_oT" + std::to_string(i) + ";\n";
            main += p_.rast[1] ? "    gl_FogFragCoord = vd_oFog.x;\n" : "    gl_FogFragCoord = vd_oPos.w;\n";
            if (p_.rast[2]) {
                main += "    gl_PointSize = vd_oPts.x;\n";
                t.writesPointSize = true;
            }
        }
        main += "    gl_Position.xy += vd_PixelOffset * gl_Position.w;\n";
    } else {
        if (ps1_) {
            main += "    gl_FragData[0] = vd_r0;\n";
        } else {
            for (int c : p_.colorOuts) main += "    gl_FragData[" + std::to_string(c) + "] = vd_oC" + std::to_string(c) + ";\n";
            if (!p_.colorOuts.count(0)) main += "    gl_FragData[0] = vd_oC0;\n";
            if (p_.depthOut) main += "    gl_FragDepth = clamp(vd_oDepth.x, 0.0, 1.0);\n";
        }
        if (m != PS3) main += "    gl_FragData[0].rgb = vd_fog(gl_FragData[0].rgb);\n";
        main += "    vd_alphaTest(gl_FragData[0].a);\n";
    }
    main += "}\n";
    return head + decl + body_ + main;
}

} // namespace

std::string UnfedInputDefines(const Translation& pixel, const Translation* vertex) {
    std::string defines;
    for (const std::string& name : pixel.varyingsIn) {
        const bool fed = vertex && std::find(vertex->varyingsOut.begin(), vertex->varyingsOut.end(), name) !=
                                       vertex->varyingsOut.end();
        if (!fed) defines += "#define VD_UNFED_" + name + "\n";
    }
    return defines;
}

std::string WithDefines(const std::string& glsl, const std::string& defines) {
    const size_t line = glsl.find('\n');
    if (line == std::string::npos) return glsl;
    return glsl.substr(0, line + 1) + defines + glsl.substr(line + 1);
}

bool TranslateShader(const DWORD* tokens, size_t maxTokens, const Options& options, Translation* out,
                     std::string* error) {
    std::string scratch;
    std::string* e = error ? error : &scratch;
    e->clear();
    if (!tokens || !out) {
        *e = "null tokens";
        return false;
    }
    Parsed p;
    size_t length = 0;
    Parser parser(tokens, maxTokens, e);
    if (!parser.Run(options, p, length)) return false;
    Translation t;
    t.vertex = IsVertex(p.model);
    t.version = p.version;
    t.tokenCount = length;
    Writer writer(p, options);
    t.glsl = writer.Run(t);
    *out = std::move(t);
    return true;
}

} // namespace shader
} // namespace vorn_d3d

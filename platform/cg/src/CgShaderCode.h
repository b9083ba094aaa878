// A shader-model program as an instruction list on virtual registers: the
// shader-model writer lowers Cg into it; it then allocates the temporaries
// within the profile's limits, encodes the published token stream and prints the
// assembly listing from the same list.
#ifndef VORN_CG_SHADER_CODE_H
#define VORN_CG_SHADER_CODE_H

#include "CgCompiler.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn { namespace cg {

// What a profile offers and allows.
struct ShaderProfile {
    Target target = Target::VS_2_0;
    const char* name = "vs_2_0";
    bool vertex = true;
    int major = 2, minor = 0;
    int maxArith = 256;   // instruction slots (all of them when maxTex is 0)
    int maxTex = 0;       // texture slots counted apart (pixel profiles 1.x and 2.0)
    int temps = 12;
    int floatConsts = 256;
    int maxConstReads = 1;  // distinct c registers one instruction may read, 0: no limit
    int maxInputReads = 1;  // distinct v (and t) registers one instruction may read, 0: no limit

    static ShaderProfile of(Target t);
    bool pixel1() const { return !vertex && major == 1; }
    bool sm3() const { return major >= 3; }
};

// Register files beyond the published ones, resolved before encoding.
const int kVirtualTemp = 100;  // numbered temporaries, mapped onto r registers
const int kDefConst = 101;     // def constants, placed after the parameters' c registers

struct SrcOperand {
    int type = 0;
    int index = 0;
    std::array<uint8_t, 4> swizzle{{0, 1, 2, 3}};
    uint32_t modifier = 0;  // D3DSPSM_*
    bool relative = false;  // c[a0.x + index]
};

struct DstOperand {
    int type = 0;
    int index = 0;
    int mask = 0xF;
    bool saturate = false;
};

struct Instruction {
    int opcode = 0;          // D3DSIO_*
    uint32_t control = 0;    // opcode-specific bits (texld variants, comparisons)
    bool hasDst = true;
    DstOperand dst;
    std::vector<SrcOperand> src;
    std::array<float, 4> values{{0, 0, 0, 0}};  // def
    uint32_t dclToken = 0;   // dcl: usage and index, or the sampler's texture type
};

class ShaderCode {
public:
    explicit ShaderCode(const ShaderProfile& profile) : profile_(profile) {}

    std::vector<Instruction>& instructions() { return code_; }
    const ShaderProfile& profile() const { return profile_; }
    int newTemp() { return temps_++; }
    void addDeclaration(const Instruction& dcl) { decls_.push_back(dcl); }
    // An operand reading `values` (1 to 4 of them, in order) from def constants,
    // sharing registers that already hold them.
    SrcOperand constant(const std::vector<float>& values);
    // An operand whose lanes in `care` read `lanes` with no swizzle, for profiles
    // whose swizzles are too few to place constants.
    SrcOperand constantAt(const std::array<float, 4>& lanes, int care);
    // The temporary must live in this r register (a condition read as r0.a, the colour).
    void precolor(int temp, int reg) { precolor_.push_back({temp, reg}); }

    // Instructions whose temporaries nothing reads go.
    void removeDeadCode();
    // A value moved whole into a temporary nothing else touches is computed there.
    void coalesceMoves();

    // Writers of an output that read it nowhere else write the output directly.
    void foldOutputMoves();
    // Temporaries onto r registers, def constants after the parameters' registers.
    // Returns an empty string, or what exceeded the profile.
    std::string finish(int paramConstRegisters);
    // Direct3D 8 pixel profiles: what they cannot express, or "" (the colour output
    // becomes r0).
    std::string checkPixel1();
    void encode(std::vector<uint32_t>& tokens) const;
    std::string listing(const std::string& header) const;

    static int slots(const Instruction& in, const ShaderProfile& p);
    static bool isTexture(const Instruction& in);

private:
    void foldOutputMovesOnce();
    bool coalesceOnce();
    std::string allocate();
    std::string registerName(int type, int index) const;
    std::string dstText(const DstOperand& d) const;
    std::string srcText(const SrcOperand& s) const;
    std::string instructionText(const Instruction& in) const;
    void encodeOne(const Instruction& in, std::vector<uint32_t>& out) const;

    ShaderProfile profile_;
    std::vector<Instruction> decls_;  // dcl lines, after the defs
    std::vector<Instruction> code_;
    std::vector<std::array<float, 4>> defs_;
    std::vector<int> defFill_;  // slots of each def register taken
    std::vector<int> defLanes_; // lanes of each def register placed by constantAt
    std::vector<std::pair<int, int>> precolor_;
    bool colourInR0_ = false;   // ps_1_x: the colour's temporary was given r0
    int colourTemp_ = -1;
    int temps_ = 0;
    int firstDef_ = 0;
};

}}  // namespace vorn::cg

#endif

#include "CgShaderCode.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace vorn { namespace cg {

ShaderProfile ShaderProfile::of(Target t) {
    ShaderProfile p;
    p.target = t;
    switch (t) {
    case Target::VS_1_1:
        p = {t, "vs_1_1", true, 1, 1, 128, 0, 12, 96, 1, 1};
        break;
    case Target::VS_2_0:
        p = {t, "vs_2_0", true, 2, 0, 256, 0, 12, 256, 1, 1};
        break;
    case Target::VS_3_0:
        p = {t, "vs_3_0", true, 3, 0, 512, 0, 32, 256, 0, 0};
        break;
    case Target::PS_1_1:
        p = {t, "ps_1_1", false, 1, 1, 8, 4, 2, 8, 2, 2};
        break;
    case Target::PS_1_2:
        p = {t, "ps_1_2", false, 1, 2, 8, 4, 2, 8, 2, 2};
        break;
    case Target::PS_1_3:
        p = {t, "ps_1_3", false, 1, 3, 8, 4, 2, 8, 2, 2};
        break;
    case Target::PS_2_0:
        p = {t, "ps_2_0", false, 2, 0, 64, 32, 12, 32, 2, 1};
        break;
    case Target::PS_3_0:
        p = {t, "ps_3_0", false, 3, 0, 512, 0, 32, 224, 0, 0};
        break;
    case Target::Glsl:
        break;
    }
    return p;
}

SrcOperand ShaderCode::constant(const std::vector<float>& values) {
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    SrcOperand s;
    s.type = kDefConst;
    // a register holding every value, or the one that needs the fewest new slots
    int best = -1, bestMissing = 5;
    for (size_t r = 0; r < defs_.size(); ++r) {
        if (defLanes_[r]) continue;
        int missing = 0;
        std::vector<float> added;
        for (float v : values) {
            bool found = false;
            for (int k = 0; k < defFill_[r]; ++k) found = found || same(defs_[r][k], v);
            for (float a : added) found = found || same(a, v);
            if (!found) {
                ++missing;
                added.push_back(v);
            }
        }
        if (defFill_[r] + missing <= 4 && missing < bestMissing) {
            best = static_cast<int>(r);
            bestMissing = missing;
        }
    }
    if (best < 0) {
        defs_.push_back({{0, 0, 0, 0}});
        defFill_.push_back(0);
        defLanes_.push_back(0);
        best = static_cast<int>(defs_.size()) - 1;
    }
    std::array<float, 4>& d = defs_[static_cast<size_t>(best)];
    int& fill = defFill_[static_cast<size_t>(best)];
    for (size_t i = 0; i < 4; ++i) {
        float v = values[std::min(i, values.size() - 1)];
        int at = -1;
        for (int k = 0; k < fill && at < 0; ++k)
            if (same(d[static_cast<size_t>(k)], v)) at = k;
        if (at < 0) {
            at = fill++;
            d[static_cast<size_t>(at)] = v;
        }
        s.swizzle[i] = static_cast<uint8_t>(at);
    }
    s.index = best;
    return s;
}

SrcOperand ShaderCode::constantAt(const std::array<float, 4>& lanes, int care) {
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    size_t best = defs_.size();
    for (size_t r = 0; r < defs_.size() && best == defs_.size(); ++r) {
        if (defFill_[r]) continue;
        bool fits = true;
        for (size_t i = 0; i < 4; ++i)
            if ((care >> i & 1) && (defLanes_[r] >> i & 1) && !same(defs_[r][i], lanes[i])) fits = false;
        if (fits) best = r;
    }
    if (best == defs_.size()) {
        defs_.push_back({{0, 0, 0, 0}});
        defFill_.push_back(0);
        defLanes_.push_back(0);
    }
    for (size_t i = 0; i < 4; ++i)
        if (care >> i & 1) {
            defs_[best][i] = lanes[i];
            defLanes_[best] |= 1 << i;
        }
    SrcOperand s;
    s.type = kDefConst;
    s.index = static_cast<int>(best);
    return s;
}

bool ShaderCode::isTexture(const Instruction& in) {
    return in.opcode == D3DSIO_TEX || in.opcode == D3DSIO_TEXKILL || in.opcode == D3DSIO_TEXLDL ||
           in.opcode == D3DSIO_TEXLDD || in.opcode == D3DSIO_TEXCOORD;
}

int ShaderCode::slots(const Instruction& in, const ShaderProfile& p) {
    switch (in.opcode) {
    case D3DSIO_DCL:
    case D3DSIO_DEF:
        return 0;
    case D3DSIO_NRM:
    case D3DSIO_POW:
    case D3DSIO_LIT:
        return 3;
    case D3DSIO_CRS:
    case D3DSIO_LRP:
        return 2;
    case D3DSIO_SINCOS:
        return 8;
    case D3DSIO_M4x4:
    case D3DSIO_M3x4:
        return 4;
    case D3DSIO_M4x3:
    case D3DSIO_M3x3:
        return 3;
    case D3DSIO_M3x2:
        return 2;
    case D3DSIO_EXP:
    case D3DSIO_LOG:
        return p.vertex && p.major == 1 ? 10 : 1;
    case D3DSIO_FRC:
        return p.vertex && p.major == 1 ? 3 : 1;
    default:
        return 1;
    }
}

namespace {

bool foldableWriter(int op) {
    switch (op) {
    case D3DSIO_MOV: case D3DSIO_ADD: case D3DSIO_MUL: case D3DSIO_MAD: case D3DSIO_DP3: case D3DSIO_DP4:
    case D3DSIO_MIN: case D3DSIO_MAX: case D3DSIO_RCP: case D3DSIO_RSQ: case D3DSIO_SLT: case D3DSIO_SGE:
    case D3DSIO_LRP: case D3DSIO_CMP:
        return true;
    default:
        return false;
    }
}

bool isOutput(int type) {
    return type == D3DSPR_RASTOUT || type == D3DSPR_ATTROUT || type == D3DSPR_TEXCRDOUT ||
           type == D3DSPR_COLOROUT || type == D3DSPR_DEPTHOUT;
}

}  // namespace

void ShaderCode::foldOutputMoves() {
    // each pass may expose the writer of what it folded
    for (size_t before = code_.size() + 1; code_.size() < before;) {
        before = code_.size();
        foldOutputMovesOnce();
    }
}

void ShaderCode::foldOutputMovesOnce() {
    std::vector<int> reads(static_cast<size_t>(temps_), 0);
    for (const Instruction& in : code_)
        for (const SrcOperand& s : in.src)
            if (s.type == kVirtualTemp) ++reads[static_cast<size_t>(s.index)];
    std::vector<bool> drop(code_.size(), false);
    for (size_t i = 0; i < code_.size(); ++i) {
        Instruction& mv = code_[i];
        if (mv.opcode != D3DSIO_MOV || !isOutput(mv.dst.type) || mv.src.size() != 1) continue;
        const SrcOperand& s = mv.src[0];
        if (s.type != kVirtualTemp || s.modifier != 0 || reads[static_cast<size_t>(s.index)] != 1) continue;
        bool identity = true;
        for (int c = 0; c < 4; ++c)
            if ((mv.dst.mask >> c & 1) && s.swizzle[static_cast<size_t>(c)] != c) identity = false;
        if (!identity) continue;
        std::vector<size_t> writers;
        bool ok = true;
        for (size_t j = 0; j < i && ok; ++j) {
            const Instruction& w = code_[j];
            if (w.hasDst && w.dst.type == kVirtualTemp && w.dst.index == s.index) {
                if (!foldableWriter(w.opcode) || (w.dst.mask & ~mv.dst.mask)) ok = false;
                writers.push_back(j);
            }
        }
        bool pixelOut = mv.dst.type == D3DSPR_COLOROUT || mv.dst.type == D3DSPR_DEPTHOUT;
        if (pixelOut && !profile_.vertex && profile_.major == 2) continue;  // shader model 2 writes them with mov alone
        if (!ok || writers.empty()) continue;
        // pixel outputs are written once, whole
        if (pixelOut && (writers.size() != 1 || code_[writers[0]].dst.mask != mv.dst.mask)) continue;
        for (size_t j : writers) {
            code_[j].dst.type = mv.dst.type;
            code_[j].dst.index = mv.dst.index;
            code_[j].dst.saturate = code_[j].dst.saturate || mv.dst.saturate;
        }
        drop[i] = true;
    }
    std::vector<Instruction> kept;
    for (size_t i = 0; i < code_.size(); ++i)
        if (!drop[i]) kept.push_back(std::move(code_[i]));
    code_ = std::move(kept);
}

namespace {

// Positions of source k the instruction reads, before its swizzle.
int usedPositions(const Instruction& in, size_t k) {
    switch (in.opcode) {
    case D3DSIO_DP3: case D3DSIO_CRS: case D3DSIO_NRM:
        return 0x7;
    case D3DSIO_DP2ADD:
        return k == 2 ? 0xF : 0x3;
    case D3DSIO_DP4: case D3DSIO_TEX: case D3DSIO_TEXLDL: case D3DSIO_TEXLDD: case D3DSIO_LIT: case D3DSIO_DST:
    case D3DSIO_M4x4: case D3DSIO_M4x3: case D3DSIO_M3x4: case D3DSIO_M3x3: case D3DSIO_M3x2: case D3DSIO_SINCOS:
    case D3DSIO_SGN:
        return 0xF;
    default:
        return in.hasDst ? in.dst.mask : 0xF;
    }
}

int readLanes(const Instruction& in, size_t k) {
    int pos = usedPositions(in, k), m = 0;
    for (size_t i = 0; i < 4; ++i)
        if (pos >> i & 1) m |= 1 << (in.src[k].swizzle[i] & 3);
    return m;
}

// Each lane of the result comes from the same lane of the sources (or from one
// replicated component), so the result may move to another lane.
bool laneMovable(int op) {
    switch (op) {
    case D3DSIO_MOV: case D3DSIO_ADD: case D3DSIO_SUB: case D3DSIO_MUL: case D3DSIO_MAD: case D3DSIO_MIN: case D3DSIO_MAX:
    case D3DSIO_SLT: case D3DSIO_SGE: case D3DSIO_CMP: case D3DSIO_LRP: case D3DSIO_FRC: case D3DSIO_ABS:
    case D3DSIO_RCP: case D3DSIO_RSQ: case D3DSIO_EXP: case D3DSIO_LOG: case D3DSIO_EXPP: case D3DSIO_LOGP: case D3DSIO_POW:
        return true;
    default:
        return false;
    }
}

bool replicatedResult(int op) { return op == D3DSIO_DP3 || op == D3DSIO_DP4 || op == D3DSIO_DP2ADD; }

int lowestLane(int mask) {
    for (int c = 0; c < 4; ++c)
        if (mask >> c & 1) return c;
    return 0;
}

}  // namespace

void ShaderCode::removeDeadCode() {
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<int> read(static_cast<size_t>(temps_), 0);
        for (const Instruction& in : code_) {
            for (size_t k = 0; k < in.src.size(); ++k)
                if (in.src[k].type == kVirtualTemp) read[static_cast<size_t>(in.src[k].index)] |= readLanes(in, k);
            if (in.opcode == D3DSIO_TEXKILL && in.dst.type == kVirtualTemp) read[static_cast<size_t>(in.dst.index)] |= 0xF;
        }
        std::vector<Instruction> kept;
        for (Instruction& in : code_) {
            if (in.hasDst && in.dst.type == kVirtualTemp && in.opcode != D3DSIO_TEXKILL &&
                !(read[static_cast<size_t>(in.dst.index)] & in.dst.mask)) {
                changed = true;
                continue;
            }
            kept.push_back(std::move(in));
        }
        code_ = std::move(kept);
    }
}

void ShaderCode::coalesceMoves() {
    while (coalesceOnce()) {
    }
}

bool ShaderCode::coalesceOnce() {
    std::vector<int> reads(static_cast<size_t>(temps_), 0);
    for (const Instruction& in : code_) {
        for (const SrcOperand& s : in.src)
            if (s.type == kVirtualTemp) ++reads[static_cast<size_t>(s.index)];
        if (in.opcode == D3DSIO_TEXKILL && in.dst.type == kVirtualTemp) reads[static_cast<size_t>(in.dst.index)] += 2;
    }
    auto touches = [](const Instruction& in, int t) {
        if (in.hasDst && in.dst.type == kVirtualTemp && in.dst.index == t) return true;
        for (const SrcOperand& s : in.src)
            if (s.type == kVirtualTemp && s.index == t) return true;
        return false;
    };
    for (size_t i = 0; i < code_.size(); ++i) {
        const Instruction& mv = code_[i];
        if (mv.opcode != D3DSIO_MOV || mv.dst.type != kVirtualTemp || mv.dst.saturate || mv.src.size() != 1) continue;
        const SrcOperand& s = mv.src[0];
        int t = mv.dst.index;
        if (s.type != kVirtualTemp || s.index == t || s.modifier != 0 || s.relative ||
            reads[static_cast<size_t>(s.index)] != 1)
            continue;
        bool identity = true;
        for (int c = 0; c < 4; ++c)
            if ((mv.dst.mask >> c & 1) && s.swizzle[static_cast<size_t>(c)] != c) identity = false;
        if (!identity) continue;
        std::vector<size_t> writers;
        bool ok = true;
        for (size_t j = 0; j < code_.size() && ok; ++j) {
            const Instruction& w = code_[j];
            if (!w.hasDst || w.dst.type != kVirtualTemp || w.dst.index != s.index) continue;
            if (j > i || w.opcode == D3DSIO_TEXKILL || (w.dst.mask & ~mv.dst.mask)) ok = false;
            writers.push_back(j);
        }
        if (!ok || writers.empty()) continue;
        // the target must be untouched while the value is made
        for (size_t k = writers[0]; k < i && ok; ++k) ok = !touches(code_[k], t);
        if (!ok) continue;
        for (size_t j : writers) code_[j].dst.index = t;
        code_.erase(code_.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

// Temporaries onto r registers lane by lane: values whose lanes do not overlap in
// time share a register, and a one-lane value may move to a free lane.
std::string ShaderCode::allocate() {
    const ShaderProfile& p = profile_;
    const size_t n = static_cast<size_t>(temps_);
    const int kNone = -1;
    std::vector<std::array<int, 4>> from(n), to(n);
    std::vector<int> lanes(n, 0);
    for (auto& a : from) a.fill(kNone);
    for (auto& a : to) a.fill(kNone);
    std::vector<bool> movable(n, !p.pixel1());
    for (size_t i = 0; i < code_.size(); ++i) {
        const Instruction& in = code_[i];
        int at = static_cast<int>(i) * 2;
        if (in.hasDst && in.dst.type == kVirtualTemp && in.opcode != D3DSIO_TEXKILL) {
            size_t t = static_cast<size_t>(in.dst.index);
            lanes[t] |= in.dst.mask;
            if (!laneMovable(in.opcode) && !replicatedResult(in.opcode)) movable[t] = false;
            for (int c = 0; c < 4; ++c)
                if (in.dst.mask >> c & 1) {
                    if (from[t][static_cast<size_t>(c)] == kNone) from[t][static_cast<size_t>(c)] = at + 1;
                    to[t][static_cast<size_t>(c)] = std::max(to[t][static_cast<size_t>(c)], at + 1);
                }
        }
        auto read = [&](size_t t, int m) {
            for (int c = 0; c < 4; ++c)
                if (m >> c & 1) {
                    if (from[t][static_cast<size_t>(c)] == kNone) from[t][static_cast<size_t>(c)] = at;
                    to[t][static_cast<size_t>(c)] = std::max(to[t][static_cast<size_t>(c)], at);
                }
        };
        for (size_t k = 0; k < in.src.size(); ++k)
            if (in.src[k].type == kVirtualTemp) read(static_cast<size_t>(in.src[k].index), readLanes(in, k));
        if (in.opcode == D3DSIO_TEXKILL && in.dst.type == kVirtualTemp) {
            read(static_cast<size_t>(in.dst.index), 0xF);
            movable[static_cast<size_t>(in.dst.index)] = false;
        }
    }
    // lanes read but never written hold nothing worth keeping
    for (size_t t = 0; t < n; ++t) {
        for (int c = 0; c < 4; ++c)
            if (!(lanes[t] >> c & 1)) from[t][static_cast<size_t>(c)] = to[t][static_cast<size_t>(c)] = kNone;
        if (lanes[t] != 1 && lanes[t] != 2 && lanes[t] != 4 && lanes[t] != 8) movable[t] = false;
    }
    std::vector<int> pre(n, -1);
    for (const auto& [t, r] : precolor_) pre[static_cast<size_t>(t)] = r;
    if (colourTemp_ >= 0)
        for (int c = 0; c < 4; ++c)
            if (lanes[static_cast<size_t>(colourTemp_)] >> c & 1) to[static_cast<size_t>(colourTemp_)][static_cast<size_t>(c)] = 1 << 30;
    // ps_1_2 and ps_1_3: cmp writes a register none of its sources is in
    std::vector<std::pair<int, int>> apart;
    if (p.pixel1())
        for (const Instruction& in : code_)
            if (in.opcode == D3DSIO_CMP && in.dst.type == kVirtualTemp)
                for (const SrcOperand& s : in.src)
                    if (s.type == kVirtualTemp && s.index != in.dst.index) apart.push_back({in.dst.index, s.index});

    std::vector<int> order;
    for (size_t t = 0; t < n; ++t)
        if (lanes[t]) order.push_back(static_cast<int>(t));
    auto startOf = [&](int t) {
        int s = 1 << 30;
        for (int v : from[static_cast<size_t>(t)])
            if (v != kNone) s = std::min(s, v);
        return s;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        bool pa = pre[static_cast<size_t>(a)] >= 0, pb = pre[static_cast<size_t>(b)] >= 0;
        if (pa != pb) return pa;
        return startOf(a) < startOf(b);
    });
    struct Span { int from, to; };
    std::vector<std::array<std::vector<Span>, 4>> busy;
    std::vector<int> phys(n, -1), lane(n, -1);  // lane: where a moved one-lane value went
    int used = 0;
    for (int t : order) {
        size_t k = static_cast<size_t>(t);
        int own = lowestLane(lanes[k]);
        std::vector<int> choices;
        if (movable[k]) choices = {3, 2, 1, 0};
        else choices = {own};
        bool placed = false;
        for (int r = 0; !placed; ++r) {
            if (pre[k] >= 0 && r != pre[k]) {
                if (r > pre[k]) return p.name + std::string(": the program needs a value in r") + std::to_string(pre[k]) +
                                       " that r" + std::to_string(pre[k]) + " cannot hold there";
                continue;
            }
            if (static_cast<size_t>(r) >= busy.size()) busy.resize(static_cast<size_t>(r) + 1);
            bool allowed = true;
            for (const auto& [a, b] : apart) {
                int other = a == t ? b : b == t ? a : -1;
                if (other >= 0 && phys[static_cast<size_t>(other)] == r) allowed = false;
            }
            if (!allowed) continue;
            for (int target : choices) {
                bool free = true;
                for (int c = 0; c < 4 && free; ++c) {
                    if (!(lanes[k] >> c & 1)) continue;
                    int dest = movable[k] ? target : c;
                    Span sp{from[k][static_cast<size_t>(c)], to[k][static_cast<size_t>(c)]};
                    for (const Span& o : busy[static_cast<size_t>(r)][static_cast<size_t>(dest)])
                        if (!(sp.to < o.from || o.to < sp.from)) free = false;
                }
                if (!free) continue;
                for (int c = 0; c < 4; ++c) {
                    if (!(lanes[k] >> c & 1)) continue;
                    int dest = movable[k] ? target : c;
                    busy[static_cast<size_t>(r)][static_cast<size_t>(dest)].push_back(
                        {from[k][static_cast<size_t>(c)], to[k][static_cast<size_t>(c)]});
                }
                phys[k] = r;
                lane[k] = movable[k] && target != own ? target : -1;
                placed = true;
                break;
            }
        }
        used = std::max(used, phys[k] + 1);
    }
    if (used > p.temps)
        return p.name + std::string(": the program needs ") + std::to_string(used) +
               " temporary registers; the profile has " + std::to_string(p.temps);
    for (Instruction& in : code_) {
        bool writesTemp = in.hasDst && in.dst.type == kVirtualTemp;
        if (writesTemp && lane[static_cast<size_t>(in.dst.index)] >= 0) {
            size_t k = static_cast<size_t>(in.dst.index);
            int own = lowestLane(lanes[k]), dest = lane[k];
            if (laneMovable(in.opcode))
                for (SrcOperand& s : in.src) s.swizzle[static_cast<size_t>(dest)] = s.swizzle[static_cast<size_t>(own)];
            in.dst.mask = 1 << dest;
        }
        for (SrcOperand& s : in.src) {
            if (s.type != kVirtualTemp) continue;
            size_t k = static_cast<size_t>(s.index);
            if (lane[k] >= 0) {
                int own = lowestLane(lanes[k]);
                for (uint8_t& w : s.swizzle)
                    if (w == own) w = static_cast<uint8_t>(lane[k]);
            }
            s.type = D3DSPR_TEMP;
            s.index = phys[k] < 0 ? 0 : phys[k];
        }
        if (writesTemp) {
            in.dst.type = D3DSPR_TEMP;
            in.dst.index = phys[static_cast<size_t>(in.dst.index)] < 0 ? 0 : phys[static_cast<size_t>(in.dst.index)];
        }
    }
    return std::string();
}

std::string ShaderCode::finish(int paramConstRegisters) {
    const ShaderProfile& p = profile_;
    std::string name = p.name;
    // ps_1_x: the colour is what r0 holds at the end, so its value is made there
    if (p.pixel1() && !code_.empty()) {
        const Instruction& last = code_.back();
        if (last.opcode == D3DSIO_MOV && last.dst.type == D3DSPR_COLOROUT && last.dst.index == 0 &&
            last.dst.mask == 0xF && !last.dst.saturate && last.src[0].type == kVirtualTemp &&
            last.src[0].modifier == 0 && last.src[0].swizzle == std::array<uint8_t, 4>{{0, 1, 2, 3}}) {
            bool clash = false;
            for (const auto& [t, r] : precolor_) clash = clash || (t == last.src[0].index && r != 0);
            if (!clash) {
                colourTemp_ = last.src[0].index;
                precolor(colourTemp_, 0);
                code_.pop_back();
                colourInR0_ = true;
            }
        }
    }
    std::string failed = allocate();
    if (!failed.empty()) return failed;
    // literals only removed code read take no register
    std::vector<int> defAt(defs_.size(), -1);
    for (const Instruction& in : code_)
        for (const SrcOperand& s : in.src)
            if (s.type == kDefConst) defAt[static_cast<size_t>(s.index)] = 0;
    std::vector<std::array<float, 4>> defs;
    std::vector<int> fill, placed;
    for (size_t r = 0; r < defs_.size(); ++r)
        if (defAt[r] == 0) {
            defAt[r] = static_cast<int>(defs.size());
            defs.push_back(defs_[r]);
            fill.push_back(defFill_[r]);
            placed.push_back(defLanes_[r]);
        }
    defs_ = std::move(defs);
    defFill_ = std::move(fill);
    defLanes_ = std::move(placed);
    for (Instruction& in : code_)
        for (SrcOperand& s : in.src)
            if (s.type == kDefConst) s.index = defAt[static_cast<size_t>(s.index)];
    firstDef_ = paramConstRegisters;
    int consts = paramConstRegisters + static_cast<int>(defs_.size());
    if (consts > p.floatConsts)
        return name + ": the program needs " + std::to_string(consts) + " constant registers (" +
               std::to_string(paramConstRegisters) + " for parameters, " + std::to_string(defs_.size()) +
               " for literals); the profile has " + std::to_string(p.floatConsts);
    for (Instruction& in : code_)
        for (SrcOperand& s : in.src)
            if (s.type == kDefConst) {
                s.type = D3DSPR_CONST;
                s.index += firstDef_;
            }
    int arith = 0, tex = 0;
    for (const Instruction& in : code_) {
        if (p.maxTex > 0 && isTexture(in)) tex += slots(in, p);
        else arith += slots(in, p);
    }
    if (p.maxTex > 0) {
        if (tex > p.maxTex)
            return name + ": the program needs " + std::to_string(tex) + " texture instruction slots; the profile has " +
                   std::to_string(p.maxTex);
        if (arith > p.maxArith)
            return name + ": the program needs " + std::to_string(arith) +
                   " arithmetic instruction slots; the profile has " + std::to_string(p.maxArith);
    } else if (arith > p.maxArith) {
        return name + ": the program needs " + std::to_string(arith) + " instruction slots; the profile has " +
               std::to_string(p.maxArith);
    }
    return std::string();
}

// The Direct3D 8 pixel profiles: whole-register arithmetic on r0/r1, texture and
// colour registers, constants in -1..1, the colour left in r0.
std::string ShaderCode::checkPixel1() {
    std::string name = profile_.name;
    auto fail = [&](const std::string& what) { return name + ": " + what + " cannot be expressed in this profile"; };
    for (const std::array<float, 4>& d : defs_)
        for (float v : d)
            if (v < -1 || v > 1) return fail("the constant " + std::to_string(v) + " (outside -1..1)");
    bool texturesDone = false;
    std::set<int> sampled;
    int compares = 0;
    for (size_t i = 0; i < code_.size(); ++i) {
        Instruction& in = code_[i];
        if (in.opcode == D3DSIO_TEX) {
            if (texturesDone) return fail("a texture lookup after arithmetic");
            sampled.insert(in.dst.index);
            continue;
        }
        for (const SrcOperand& s : in.src)
            if (s.type == D3DSPR_TEXTURE && !sampled.count(s.index))
                return fail("reading texture coordinates as values");
        texturesDone = true;
        switch (in.opcode) {
        case D3DSIO_MOV: case D3DSIO_ADD: case D3DSIO_SUB: case D3DSIO_MUL: case D3DSIO_MAD: case D3DSIO_DP3:
        case D3DSIO_LRP:
            break;
        case D3DSIO_CND: {
            const SrcOperand& c = in.src[0];
            if (c.type != D3DSPR_TEMP || c.index != 0 || c.swizzle != std::array<uint8_t, 4>{{3, 3, 3, 3}} || c.modifier)
                return fail("a condition other than r0.a in " + instructionText(in));
            break;
        }
        case D3DSIO_DP4: case D3DSIO_CMP:
            if (profile_.minor >= 2) break;
            return fail("the instruction " + instructionText(in));
        default:
            return fail("the instruction " + instructionText(in));
        }
        if (in.opcode == D3DSIO_CMP) {
            if (++compares > 3) return fail("a fourth cmp");
            for (const SrcOperand& s : in.src)
                if (in.dst.type == D3DSPR_TEMP && s.type == D3DSPR_TEMP && s.index == in.dst.index)
                    return fail("a cmp reading its own destination register: " + instructionText(in));
        }
        if (in.hasDst && in.dst.mask != 0xF && in.dst.mask != 0x7 && in.dst.mask != 0x8)
            return fail("the write mask of " + instructionText(in));
        if (in.opcode == D3DSIO_DP3 && in.dst.mask == 0x8) return fail("a dot product into alpha alone: " + instructionText(in));
        if (in.dst.type == D3DSPR_COLOROUT) {
            if (in.dst.index != 0 || i + 1 != code_.size()) return fail("a colour output other than the last COLOR0");
            in.dst.type = D3DSPR_TEMP;  // the colour is what r0 holds at the end
            in.dst.index = 0;
        }
        for (size_t k = 0; k < in.src.size(); ++k) {
            SrcOperand& s = in.src[k];
            // lanes the instruction does not read may say anything: spell the swizzle the profile has
            int pos = usedPositions(in, k);
            bool identity = true, alpha = true, blue = true;
            for (size_t c = 0; c < 4; ++c) {
                if (!(pos >> c & 1)) continue;
                identity = identity && s.swizzle[c] == c;
                alpha = alpha && s.swizzle[c] == 3;
                blue = blue && s.swizzle[c] == 2;
            }
            if (identity) s.swizzle = {{0, 1, 2, 3}};
            else if (alpha) s.swizzle = {{3, 3, 3, 3}};
            else if (blue && in.dst.mask == 0x8) s.swizzle = {{2, 2, 2, 2}};  // blue replicate, into alpha only
            else return fail("the swizzle in " + instructionText(in));
            if (s.modifier != 0 && s.modifier != static_cast<uint32_t>(D3DSPSM_NEG)) return fail("the modifier in " + instructionText(in));
        }
    }
    if (colourInR0_) return std::string();
    if (code_.empty() || !code_.back().hasDst || code_.back().dst.type != D3DSPR_TEMP || code_.back().dst.index != 0)
        return fail("a program without its colour in r0");
    return std::string();
}

namespace {

uint32_t registerBits(int type, int index) {
    uint32_t t = static_cast<uint32_t>(type);
    return ((t << D3DSP_REGTYPE_SHIFT) & D3DSP_REGTYPE_MASK) | ((t << D3DSP_REGTYPE_SHIFT2) & D3DSP_REGTYPE_MASK2) |
           (static_cast<uint32_t>(index) & D3DSP_REGNUM_MASK);
}

uint32_t dstToken(const DstOperand& d) {
    return 0x80000000u | registerBits(d.type, d.index) | (static_cast<uint32_t>(d.mask) << 16) |
           (d.saturate ? static_cast<uint32_t>(D3DSPDM_SATURATE) : 0u);
}

uint32_t srcToken(const SrcOperand& s) {
    uint32_t sw = 0;
    for (int i = 0; i < 4; ++i) sw |= static_cast<uint32_t>(s.swizzle[static_cast<size_t>(i)] & 3) << (D3DSP_SWIZZLE_SHIFT + 2 * i);
    return 0x80000000u | registerBits(s.type, s.index) | sw | s.modifier |
           (s.relative ? static_cast<uint32_t>(D3DSHADER_ADDRMODE_RELATIVE) : 0u);
}

uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

void ShaderCode::encodeOne(const Instruction& in, std::vector<uint32_t>& out) const {
    size_t at = out.size();
    out.push_back(static_cast<uint32_t>(in.opcode) | in.control);
    if (in.opcode == D3DSIO_DCL) {
        out.push_back(0x80000000u | in.dclToken);
        out.push_back(dstToken(in.dst));
    } else if (in.opcode == D3DSIO_DEF) {
        out.push_back(dstToken(in.dst));
        for (float v : in.values) out.push_back(floatBits(v));
    } else {
        if (in.hasDst) out.push_back(dstToken(in.dst));
        for (const SrcOperand& s : in.src) {
            out.push_back(srcToken(s));
            // from shader model 2 on, the address register is named in a token of its own
            if (s.relative && profile_.major >= 2) {
                SrcOperand a;
                a.type = D3DSPR_ADDR;
                a.swizzle = {{0, 0, 0, 0}};
                out.push_back(srcToken(a));
            }
        }
    }
    if (profile_.major >= 2)
        out[at] |= static_cast<uint32_t>(out.size() - at - 1) << D3DSI_INSTLENGTH_SHIFT;
}

void ShaderCode::encode(std::vector<uint32_t>& tokens) const {
    tokens.clear();
    const ShaderProfile& p = profile_;
    tokens.push_back(p.vertex ? static_cast<uint32_t>(D3DVS_VERSION(p.major, p.minor))
                              : static_cast<uint32_t>(D3DPS_VERSION(p.major, p.minor)));
    for (size_t r = 0; r < defs_.size(); ++r) {
        Instruction d;
        d.opcode = D3DSIO_DEF;
        d.dst.type = D3DSPR_CONST;
        d.dst.index = firstDef_ + static_cast<int>(r);
        d.values = defs_[r];
        encodeOne(d, tokens);
    }
    for (const Instruction& in : decls_) encodeOne(in, tokens);
    for (const Instruction& in : code_) encodeOne(in, tokens);
    tokens.push_back(D3DVS_END());
}

std::string ShaderCode::registerName(int type, int index) const {
    std::string n = std::to_string(index);
    switch (type) {
    case D3DSPR_TEMP: return "r" + n;
    case D3DSPR_INPUT: return "v" + n;
    case D3DSPR_CONST: return "c" + n;
    case D3DSPR_ADDR: return profile_.vertex ? "a" + n : "t" + n;
    case D3DSPR_RASTOUT: return index == 0 ? "oPos" : index == 1 ? "oFog" : "oPts";
    case D3DSPR_ATTROUT: return "oD" + n;
    case D3DSPR_TEXCRDOUT: return profile_.major >= 3 ? "o" + n : "oT" + n;
    case D3DSPR_COLOROUT: return "oC" + n;
    case D3DSPR_DEPTHOUT: return "oDepth";
    case D3DSPR_SAMPLER: return "s" + n;
    case D3DSPR_MISCTYPE: return index == 0 ? "vPos" : "vFace";
    case kVirtualTemp: return "t_" + n;
    case kDefConst: return "def_" + n;
    default: return "?" + n;
    }
}

namespace {
const char kXyzw[] = "xyzw";

std::string maskText(int mask) {
    if (mask == 0xF) return std::string();
    std::string s = ".";
    for (int c = 0; c < 4; ++c)
        if (mask >> c & 1) s += kXyzw[c];
    return s;
}

std::string numberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

const char* opcodeName(int op, const ShaderProfile& p, uint32_t control) {
    switch (op) {
    case D3DSIO_NOP: return "nop";
    case D3DSIO_MOV: return "mov";
    case D3DSIO_ADD: return "add";
    case D3DSIO_SUB: return "sub";
    case D3DSIO_MAD: return "mad";
    case D3DSIO_MUL: return "mul";
    case D3DSIO_RCP: return "rcp";
    case D3DSIO_RSQ: return "rsq";
    case D3DSIO_DP3: return "dp3";
    case D3DSIO_DP4: return "dp4";
    case D3DSIO_MIN: return "min";
    case D3DSIO_MAX: return "max";
    case D3DSIO_SLT: return "slt";
    case D3DSIO_SGE: return "sge";
    case D3DSIO_EXP: return "exp";
    case D3DSIO_LOG: return "log";
    case D3DSIO_LIT: return "lit";
    case D3DSIO_DST: return "dst";
    case D3DSIO_LRP: return "lrp";
    case D3DSIO_FRC: return "frc";
    case D3DSIO_POW: return "pow";
    case D3DSIO_CRS: return "crs";
    case D3DSIO_SGN: return "sgn";
    case D3DSIO_ABS: return "abs";
    case D3DSIO_NRM: return "nrm";
    case D3DSIO_SINCOS: return "sincos";
    case D3DSIO_MOVA: return "mova";
    case D3DSIO_TEXCOORD: return p.major >= 2 ? "texcrd" : "texcoord";
    case D3DSIO_TEXKILL: return "texkill";
    case D3DSIO_TEX:
        if (p.major < 2) return "tex";
        return control == D3DSI_TEXLD_PROJECT ? "texldp" : control == D3DSI_TEXLD_BIAS ? "texldb" : "texld";
    case D3DSIO_EXPP: return "expp";
    case D3DSIO_LOGP: return "logp";
    case D3DSIO_CND: return "cnd";
    case D3DSIO_CMP: return "cmp";
    case D3DSIO_DP2ADD: return "dp2add";
    case D3DSIO_DSX: return "dsx";
    case D3DSIO_DSY: return "dsy";
    case D3DSIO_TEXLDD: return "texldd";
    case D3DSIO_TEXLDL: return "texldl";
    default: return "?";
    }
}

const char* usageName(uint32_t usage) {
    switch (usage) {
    case D3DDECLUSAGE_POSITION: return "position";
    case D3DDECLUSAGE_BLENDWEIGHT: return "blendweight";
    case D3DDECLUSAGE_BLENDINDICES: return "blendindices";
    case D3DDECLUSAGE_NORMAL: return "normal";
    case D3DDECLUSAGE_PSIZE: return "psize";
    case D3DDECLUSAGE_TEXCOORD: return "texcoord";
    case D3DDECLUSAGE_TANGENT: return "tangent";
    case D3DDECLUSAGE_BINORMAL: return "binormal";
    case D3DDECLUSAGE_COLOR: return "color";
    case D3DDECLUSAGE_FOG: return "fog";
    case D3DDECLUSAGE_DEPTH: return "depth";
    default: return "usage";
    }
}

}  // namespace

std::string ShaderCode::dstText(const DstOperand& d) const { return registerName(d.type, d.index) + maskText(d.mask); }

std::string ShaderCode::srcText(const SrcOperand& s) const {
    std::string r;
    if (s.relative) r = "c[a0.x + " + std::to_string(s.index) + "]";
    else r = registerName(s.type, s.index);
    const std::array<uint8_t, 4>& w = s.swizzle;
    if (!(w[0] == 0 && w[1] == 1 && w[2] == 2 && w[3] == 3)) {
        r += ".";
        if (w[0] == w[1] && w[1] == w[2] && w[2] == w[3]) {
            r += kXyzw[w[0] & 3];
        } else {
            for (int i = 0; i < 4; ++i) r += kXyzw[w[static_cast<size_t>(i)] & 3];
        }
    }
    if (s.modifier == D3DSPSM_NEG) r = "-" + r;
    else if (s.modifier == D3DSPSM_ABS) r += "_abs";
    else if (s.modifier == D3DSPSM_ABSNEG) r = "-" + r + "_abs";
    return r;
}

std::string ShaderCode::instructionText(const Instruction& in) const {
    if (in.opcode == D3DSIO_DEF) {
        std::string s = "def " + registerName(D3DSPR_CONST, in.dst.index);
        for (float v : in.values) s += ", " + numberText(v);
        return s;
    }
    if (in.opcode == D3DSIO_DCL) {
        std::string s = "dcl";
        if (in.dst.type == D3DSPR_SAMPLER) {
            uint32_t tt = in.dclToken & D3DSP_TEXTURETYPE_MASK;
            s += tt == static_cast<uint32_t>(D3DSTT_CUBE) ? "_cube" : tt == static_cast<uint32_t>(D3DSTT_VOLUME) ? "_volume" : "_2d";
        } else if (profile_.vertex || profile_.major >= 3) {
            uint32_t usage = in.dclToken & D3DSP_DCL_USAGE_MASK;
            uint32_t index = (in.dclToken & D3DSP_DCL_USAGEINDEX_MASK) >> D3DSP_DCL_USAGEINDEX_SHIFT;
            s += std::string("_") + usageName(usage);
            if (index) s += std::to_string(index);
        }
        return s + " " + dstText(in.dst);
    }
    std::string s = opcodeName(in.opcode, profile_, in.control);
    if (in.hasDst && in.dst.saturate) s += "_sat";
    bool first = true;
    if (in.hasDst) {
        s += " " + dstText(in.dst);
        first = false;
    }
    for (const SrcOperand& o : in.src) {
        s += first ? " " : ", ";
        first = false;
        s += srcText(o);
    }
    return s;
}

std::string ShaderCode::listing(const std::string& header) const {
    std::string out = header;
    out += profile_.name;
    out += "\n";
    for (size_t r = 0; r < defs_.size(); ++r) {
        Instruction d;
        d.opcode = D3DSIO_DEF;
        d.dst.index = firstDef_ + static_cast<int>(r);
        d.values = defs_[r];
        out += instructionText(d) + "\n";
    }
    for (const Instruction& in : decls_) out += instructionText(in) + "\n";
    int arith = 0, tex = 0;
    for (const Instruction& in : code_) {
        out += instructionText(in) + "\n";
        if (profile_.maxTex > 0 && isTexture(in)) tex += slots(in, profile_);
        else arith += slots(in, profile_);
    }
    if (profile_.maxTex > 0)
        out += "// approximately " + std::to_string(arith + tex) + " instruction slots used (" + std::to_string(tex) +
               " texture, " + std::to_string(arith) + " arithmetic)\n";
    else
        out += "// approximately " + std::to_string(arith) + " instruction slots used\n";
    return out;
}

}}  // namespace vorn::cg

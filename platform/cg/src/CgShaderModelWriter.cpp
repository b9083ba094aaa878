#include "CgShaderModelWriter.h"

#include "CgBuiltins.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorn { namespace cg {

using Value = ShaderArithmetic::Value;

namespace {

const int kWriterError = 1041;
const int kMaxUnrolledIterations = 4096;

bool isSamplerBase(Base b) { return b >= Base::Sampler && b <= Base::SamplerRect; }

// "TEXCOORD3" -> ("TEXCOORD", 3)
void splitSemantic(const std::string& sem, std::string& base, int& index) {
    base = sem;
    index = 0;
    size_t d = sem.find_last_not_of("0123456789");
    if (d != std::string::npos && d + 1 < sem.size()) {
        index = std::atoi(sem.c_str() + d + 1);
        base = sem.substr(0, d + 1);
    }
}

float literalValue(const Expr& e) {
    if (e.text == "true") return 1;
    if (e.text == "false") return 0;
    if (e.literalFloat) return static_cast<float>(std::strtod(e.text.c_str(), nullptr));
    return static_cast<float>(std::strtoull(e.text.c_str(), nullptr, 0));
}

}  // namespace

ShaderModelWriter::ShaderModelWriter(TranslationUnit& unit, Diagnostics& diag, const CompileOptions& options)
    : ShaderArithmetic(options.target, [this](const std::string& message) { error(here_, message); }),
      unit_(unit), diag_(diag), opt_(options), parameterBound_(diag, kWriterError) {}

void ShaderModelWriter::error(SourceLoc loc, const std::string& msg) {
    if (stopped_) return;
    diag_.error(loc, kWriterError, msg);
    if (diag_.tooMany()) stopped_ = true;
}

bool ShaderModelWriter::unsupported(SourceLoc loc, const std::string& what) {
    error(loc, std::string(profile_.name) + ": " + what);
    return false;
}

// ---- layout ----

int ShaderModelWriter::flatSize(const Type& t) {
    if (t.isArray()) return t.arraySize * flatSize(t.element());
    if (t.base == Base::Struct) {
        int n = 0;
        if (t.st)
            for (const VarPtr& m : t.st->members) n += flatSize(m->type);
        return n;
    }
    if (t.base == Base::Void) return 0;
    if (isSamplerBase(t.base)) return 1;
    return t.components();
}

int ShaderModelWriter::fieldOffset(const StructDecl& s, int field) {
    int n = 0;
    for (int i = 0; i < field; ++i) n += flatSize(s.members[static_cast<size_t>(i)]->type);
    return n;
}

// ---- references: which uniforms get registers ----

void ShaderModelWriter::collectExpr(const Expr& e) {
    if (e.kind == Expr::Ident && e.var) referenced_.insert(e.var);
    if (e.kind == Expr::Call && e.func) {
        FuncDecl* f = e.func->definition ? e.func->definition : e.func;
        if (f->body && visitedFuncs_.insert(f).second) {
            collectStmt(*f->body);
            for (const VarPtr& p : f->params)
                if (p->init) collectExpr(*p->init);
        }
    }
    for (const ExprPtr& k : e.kids)
        if (k) collectExpr(*k);
}

void ShaderModelWriter::collectStmt(const Stmt& s) {
    for (const StmtPtr& c : s.stmts)
        if (c) collectStmt(*c);
    for (const VarPtr& v : s.decls)
        if (v->init) collectExpr(*v->init);
    if (s.expr) collectExpr(*s.expr);
    if (s.step) collectExpr(*s.step);
    if (s.init) collectStmt(*s.init);
    if (s.then) collectStmt(*s.then);
    if (s.otherwise) collectStmt(*s.otherwise);
}

void ShaderModelWriter::collectReferences(const FuncDecl& entry) {
    if (entry.body) collectStmt(*entry.body);
    for (const VarPtr& g : unit_.globals)
        if (!g->isUniform && g->init) collectExpr(*g->init);
}

// ---- uniforms ----

int ShaderModelWriter::takeSampler(int wanted) {
    if (wanted >= 0) return wanted;
    int s = 0;
    while (reservedSamplers_.count(s) || samplers_.count(s)) ++s;
    return s;
}

void ShaderModelWriter::placeUniform(ParamInfo& p, const Type& t, Value* value) {
    if (t.isArray() || t.base == Base::Struct) {
        RegisterSet set = RegisterSet::None;
        int first = -1, count = 0;
        bool mixed = false;
        for (ParamInfo& c : p.children) {
            Type ct = c.type;
            placeUniform(c, ct, value);
            if (first < 0) {
                first = c.registerIndex;
                set = c.registerSet;
            } else if (c.registerSet != set) {
                mixed = true;
            }
            count += c.registerCount;
        }
        if (!mixed) {
            p.registerSet = set;
            p.registerIndex = first;
            p.registerCount = count;
        }
        return;
    }
    if (isSamplerBase(t.base)) {
        std::string base;
        int unit = -1;
        splitSemantic(p.semantic, base, unit);
        if (base != "TEXUNIT") unit = -1;
        int s = takeSampler(unit);
        samplers_[s] = t.base;
        p.registerSet = RegisterSet::Sampler;
        p.registerIndex = s;
        p.registerCount = 1;
        Comp c;
        c.kind = Comp::Sampler;
        c.index = s;
        c.type = static_cast<int>(t.base);
        value->push_back(c);
        return;
    }
    int regs = t.isMatrix() ? t.rows : 1;
    int cols = t.isMatrix() ? t.cols : t.size();
    p.registerSet = RegisterSet::Float;
    p.registerIndex = nextConst_;
    p.registerCount = regs;
    for (int r = 0; r < regs; ++r)
        for (int c = 0; c < cols; ++c) {
            Comp k;
            k.kind = Comp::Reg;
            k.type = D3DSPR_CONST;
            k.index = nextConst_ + r;
            k.comp = static_cast<uint8_t>(c);
            value->push_back(k);
        }
    nextConst_ += regs;
}

ParamInfo ShaderModelWriter::uniformParam(const std::string& name, const Type& t, const std::string& semantic,
                                          bool global, bool referenced, Value& value) {
    // every node counts as it is made
    auto admit = [this](const std::string&, const std::string&, const Type&) { return parameterBound_.take(1); };
    ParamInfo p = uniformTree(name, name, std::nullopt, t, semantic, global, referenced, admit);
    if (referenced && p.uniform) placeUniform(p, t, &value);
    return p;
}

// ---- varyings ----

// Direct3D 8 binds vertex data to registers by usage: v0 position, v1 blend weights,
// v2 blend indices, v3 normal, v4 point size, v5 and v6 colours, v7..v14 texture
// coordinates. Other usages have no register of their own.
int ShaderModelWriter::fixedInputRegister(int usage, int index) {
    switch (usage) {
    case D3DDECLUSAGE_POSITION: return index == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return index == 0 ? 1 : -1;
    case D3DDECLUSAGE_BLENDINDICES: return index == 0 ? 2 : -1;
    case D3DDECLUSAGE_NORMAL: return index == 0 ? 3 : -1;
    case D3DDECLUSAGE_PSIZE: return index == 0 ? 4 : -1;
    case D3DDECLUSAGE_COLOR: return index <= 1 ? 5 + index : -1;
    case D3DDECLUSAGE_TEXCOORD: return index <= 7 ? 7 + index : -1;
    default: return -1;
    }
}

Value ShaderModelWriter::inputValue(const std::string& semantic, const Type& t, SourceLoc loc, int& reg) {
    std::string base;
    int index = 0;
    splitSemantic(semantic, base, index);
    int n = t.isScalar() ? 1 : t.size();
    Value v;
    int type = D3DSPR_INPUT;
    reg = -1;
    int usage = -1;
    if (profile_.vertex) {
        if ((base == "POSITION" || base == "VERTEX") && index == 0) usage = D3DDECLUSAGE_POSITION;
        else if (base == "BLENDWEIGHT") usage = D3DDECLUSAGE_BLENDWEIGHT;
        else if (base == "BLENDINDICES") usage = D3DDECLUSAGE_BLENDINDICES;
        else if (base == "NORMAL") usage = D3DDECLUSAGE_NORMAL;
        else if (base == "PSIZE") usage = D3DDECLUSAGE_PSIZE;
        else if ((base == "COLOR" || base == "COL") && index <= 1) usage = D3DDECLUSAGE_COLOR;
        else if (base == "DIFFUSE" && index == 0) usage = D3DDECLUSAGE_COLOR;
        else if (base == "SPECULAR" && index == 0) { usage = D3DDECLUSAGE_COLOR; index = 1; }
        else if ((base == "TEXCOORD" || base == "TEX") && index <= 7) usage = D3DDECLUSAGE_TEXCOORD;
        else if (base == "TANGENT") usage = D3DDECLUSAGE_TANGENT;
        else if (base == "BINORMAL") usage = D3DDECLUSAGE_BINORMAL;
        else if (base == "FOG" || base == "FOGCOORD") usage = D3DDECLUSAGE_FOG;
        if (usage < 0 || index > 15) {
            error(loc, std::string(profile_.name) + ": semantic \"" + semantic + "\" cannot be a vertex input");
            return konst(0, n);
        }
        std::string key = std::to_string(usage) + ":" + std::to_string(index);
        auto found = inputRegs_.find(key);
        if (found != inputRegs_.end()) {
            reg = found->second;
        } else {
            if (profile_.major == 1) {
                reg = fixedInputRegister(usage, index);
                if (reg < 0) {
                    // no fixed register: the highest one the program leaves free
                    reg = 15;
                    while (reg >= 0 && (fixedInputs_.count(reg) || takenInputs_.count(reg))) --reg;
                }
                takenInputs_.insert(reg);
            } else {
                reg = nextInput_++;
            }
            inputRegs_[key] = reg;
            if (reg < 0) {
                error(loc, std::string(profile_.name) + ": no input register is left for \"" + semantic + "\"");
            } else {
                Instruction d;
                d.opcode = D3DSIO_DCL;
                d.dclToken = static_cast<uint32_t>(usage) | (static_cast<uint32_t>(index) << D3DSP_DCL_USAGEINDEX_SHIFT);
                d.dst.type = D3DSPR_INPUT;
                d.dst.index = reg;
                inputDecls_.push_back(d);
                result_->inputs.push_back({usage, index, reg});
            }
        }
    } else {
        bool sm3 = profile_.sm3();
        if ((base == "COLOR" || base == "COL" || base == "DIFFUSE" || base == "SPECULAR") && index <= 1) {
            if (base == "SPECULAR") index = 1;
            usage = D3DDECLUSAGE_COLOR;
        } else if ((base == "TEXCOORD" || base == "TEX") && index <= 7) {
            usage = D3DDECLUSAGE_TEXCOORD;
        } else if (sm3 && (base == "FOG" || base == "FOGC") && index == 0) {
            usage = D3DDECLUSAGE_FOG;
        } else if (sm3 && (base == "WPOS" || base == "VPOS") && index == 0) {
            usage = 100;
        } else if (sm3 && (base == "FACE" || base == "VFACE") && index == 0) {
            usage = 101;
        }
        if (usage < 0 && (base == "POSITION" || base == "HPOS" || base == "FOG" || base == "FOGC" || base == "WPOS" ||
                          base == "VPOS" || base == "FACE" || base == "VFACE" || base == "PSIZE")) {
            // the rasterizer's own values: fine to pass through, an error to read
            return Value(static_cast<size_t>(n), unavailable(semantic));
        }
        if (usage < 0) {
            error(loc, std::string(profile_.name) + ": semantic \"" + semantic + "\" cannot be a fragment input");
            return konst(0, n);
        }
        std::string key = std::to_string(usage) + ":" + std::to_string(index);
        auto found = inputRegs_.find(key);
        if (usage >= 100) {
            type = D3DSPR_MISCTYPE;
            reg = usage == 100 ? D3DSMO_POSITION : D3DSMO_FACE;
        } else if (!sm3) {
            type = usage == D3DDECLUSAGE_COLOR ? D3DSPR_INPUT : D3DSPR_TEXTURE;
            reg = index;
        } else {
            reg = found != inputRegs_.end() ? found->second : nextInput_++;
        }
        if (found == inputRegs_.end()) {
            inputRegs_[key] = reg;
            if (!profile_.pixel1()) {
                Instruction d;
                d.opcode = D3DSIO_DCL;
                if (sm3 && usage < 100)
                    d.dclToken = static_cast<uint32_t>(usage) | (static_cast<uint32_t>(index) << D3DSP_DCL_USAGEINDEX_SHIFT);
                d.dst.type = type;
                d.dst.index = reg;
                d.dst.mask = usage == 100 ? 0x3 : usage == 101 ? 0x1 : 0xF;
                inputDecls_.push_back(d);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        Comp c;
        c.kind = Comp::Reg;
        c.type = type;
        c.index = reg;
        c.comp = static_cast<uint8_t>(type == D3DSPR_MISCTYPE && reg == D3DSMO_FACE ? 0 : i);
        if (usage == D3DDECLUSAGE_FOG && !profile_.vertex) c.comp = 0;
        v.push_back(c);
    }
    return v;
}

Value ShaderModelWriter::readVaryings(const Type& t, const std::string& semantic, SourceLoc loc,
                                      const std::string& path, ParamInfo& info) {
    Value v;
    if (t.base == Base::Struct && !t.isArray()) {
        for (const VarPtr& m : t.st->members) {
            ParamInfo child;
            child.name = m->name;
            child.path = path + "." + m->name;
            child.type = m->type;
            child.semantic = m->semantic;
            child.referenced = true;
            Value mv = readVaryings(m->type, m->semantic, m->loc, child.path, child);
            v.insert(v.end(), mv.begin(), mv.end());
            info.children.push_back(std::move(child));
        }
        return v;
    }
    if (semantic.empty()) {
        error(loc, "varying \"" + path + "\" has no semantic");
        return konst(0, flatSize(t));
    }
    if (t.isArray() || t.isMatrix()) {
        std::string base;
        int index = 0;
        splitSemantic(semantic, base, index);
        int count = t.isArray() ? t.arraySize : t.rows;
        Type part = t.isArray() ? t.element() : Type::vector(t.base, t.cols);
        for (int k = 0; k < count; ++k) {
            ParamInfo child;
            child.name = path + "[" + std::to_string(k) + "]";
            child.path = child.name;
            child.type = part;
            child.semantic = base + std::to_string(index + k);
            child.referenced = true;
            Value pv = readVaryings(part, child.semantic, loc, child.path, child);
            v.insert(v.end(), pv.begin(), pv.end());
            if (k == 0) {
                info.registerSet = child.registerSet;
                info.registerIndex = child.registerIndex;
            }
            if (t.isArray()) info.children.push_back(std::move(child));
        }
        info.registerCount = count;
        return v;
    }
    int reg = -1;
    v = inputValue(semantic, t, loc, reg);
    info.registerSet = RegisterSet::Input;
    info.registerIndex = reg;
    info.registerCount = 1;
    return v;
}

bool ShaderModelWriter::outputRegister(const std::string& semantic, SourceLoc loc, int& type, int& index, int& mask) {
    std::string base;
    int n = 0;
    splitSemantic(semantic, base, n);
    mask = 0xF;
    int usage = -1;
    if (profile_.vertex) {
        if ((base == "POSITION" || base == "HPOS") && n == 0) { type = D3DSPR_RASTOUT; index = D3DSRO_POSITION; usage = D3DDECLUSAGE_POSITION; }
        else if ((base == "COLOR" || base == "COL" || base == "DIFFUSE" || base == "SPECULAR") && n <= 1) {
            if (base == "SPECULAR") n = 1;
            type = D3DSPR_ATTROUT; index = n; usage = D3DDECLUSAGE_COLOR;
        } else if ((base == "TEXCOORD" || base == "TEX") && n <= 7) { type = D3DSPR_TEXCRDOUT; index = n; usage = D3DDECLUSAGE_TEXCOORD; }
        else if ((base == "FOG" || base == "FOGC") && n == 0) { type = D3DSPR_RASTOUT; index = D3DSRO_FOG; mask = 1; usage = D3DDECLUSAGE_FOG; }
        else if ((base == "PSIZE" || base == "PSIZ") && n == 0) { type = D3DSPR_RASTOUT; index = D3DSRO_POINT_SIZE; mask = 1; usage = D3DDECLUSAGE_PSIZE; }
        if (usage >= 0 && profile_.sm3()) {
            type = D3DSPR_OUTPUT;
            index = nextOutput_++;
            Instruction d;
            d.opcode = D3DSIO_DCL;
            d.dclToken = static_cast<uint32_t>(usage) | (static_cast<uint32_t>(n) << D3DSP_DCL_USAGEINDEX_SHIFT);
            d.dst.type = D3DSPR_OUTPUT;
            d.dst.index = index;
            d.dst.mask = mask;
            code_.addDeclaration(d);
        }
    } else {
        if ((base == "COLOR" || base == "COL") && n <= 3) { type = D3DSPR_COLOROUT; index = n; usage = 0; }
        else if ((base == "DEPTH" || base == "DEPR") && n == 0 && !profile_.pixel1()) { type = D3DSPR_DEPTHOUT; index = 0; usage = 0; }
    }
    if (usage < 0) {
        error(loc, std::string(profile_.name) + ": semantic \"" + semantic + "\" cannot be an output of a " +
                       (profile_.vertex ? "vertex" : "fragment") + " program");
        return false;
    }
    if (!outputsSeen_.insert({type, index}).second && !profile_.sm3()) {
        error(loc, "semantic \"" + semantic + "\" is written twice");
        return false;
    }
    return true;
}

void ShaderModelWriter::collectOutputs(const Value& v, const Type& t, const std::string& semantic, SourceLoc loc,
                                       const std::string& path, std::vector<ParamInfo>& info, bool isInOut) {
    if (t.base == Base::Struct && !t.isArray()) {
        int at = 0;
        for (const VarPtr& m : t.st->members) {
            ParamInfo child;
            child.name = m->name;
            child.path = path + "." + m->name;
            child.type = m->type;
            child.semantic = m->semantic;
            child.referenced = true;
            child.isOut = true;
            child.isIn = isInOut;
            int n = flatSize(m->type);
            std::vector<ParamInfo> grand;
            collectOutputs(slice(v, at, n), m->type, m->semantic, m->loc, child.path, grand, isInOut);
            if (m->type.base == Base::Struct) child.children = std::move(grand);
            at += n;
            info.push_back(std::move(child));
        }
        return;
    }
    if (semantic.empty()) {
        error(loc, "output \"" + path + "\" has no semantic");
        return;
    }
    if (t.isArray() || t.isMatrix()) {
        std::string base;
        int index = 0;
        splitSemantic(semantic, base, index);
        int count = t.isArray() ? t.arraySize : t.rows;
        Type part = t.isArray() ? t.element() : Type::vector(t.base, t.cols);
        int n = flatSize(part);
        std::vector<ParamInfo> parts;
        for (int k = 0; k < count; ++k)
            collectOutputs(slice(v, k * n, n), part, base + std::to_string(index + k), loc,
                           path + "[" + std::to_string(k) + "]", parts, isInOut);
        ParamInfo p;
        p.name = p.path = path;
        p.type = t;
        p.semantic = semantic;
        p.isOut = true;
        p.isIn = isInOut;
        p.referenced = true;
        if (t.isArray()) p.children = std::move(parts);
        info.push_back(std::move(p));
        return;
    }
    int type = 0, index = 0, mask = 0xF;
    if (!outputRegister(semantic, loc, type, index, mask)) return;
    Value out = v;
    if (mask == 1) {
        out.resize(1);
    } else {
        while (out.size() < 4) out.push_back(konst(out.size() == 3 ? 1.0f : 0.0f));
        // vertex texture coordinates keep the program's own width
        if (profile_.vertex && type == D3DSPR_TEXCRDOUT) mask = (1 << v.size()) - 1;
        if (profile_.vertex && type == D3DSPR_OUTPUT && v.size() < 4 && semantic.compare(0, 3, "TEX") == 0)
            mask = (1 << v.size()) - 1;
    }
    outputs_.push_back({type, index, mask, out});
    ParamInfo p;
    p.name = p.path = path;
    p.type = t;
    p.semantic = semantic;
    p.isOut = true;
    p.isIn = isInOut;
    p.referenced = true;
    info.push_back(std::move(p));
}

void ShaderModelWriter::writeOutputs() {
    for (const Output& o : outputs_) {
        DstOperand d;
        d.type = o.type;
        d.index = o.index;
        d.mask = o.mask;
        Value v = o.value;
        if (o.mask == 1 && o.type == D3DSPR_DEPTHOUT) d.mask = 0xF;
        std::vector<int> pos;
        Value placed;
        for (int c = 0; c < 4; ++c)
            if (d.mask >> c & 1) {
                pos.push_back(c);
                placed.push_back(v[std::min(static_cast<size_t>(c), v.size() - 1)]);
            }
        SrcOperand src = operandAt(placed, pos);
        bool plain = src.type == kVirtualTemp && src.modifier == 0 && src.swizzle == std::array<uint8_t, 4>{{0, 1, 2, 3}};
        if (!profile_.vertex && profile_.major == 2 && !plain) {
            // shader model 2 moves a whole temporary, unswizzled, into a pixel output
            DstOperand t;
            t.type = kVirtualTemp;
            t.index = code_.newTemp();
            emit(D3DSIO_MOV, t, {src});
            src = SrcOperand();
            src.type = kVirtualTemp;
            src.index = t.index;
        }
        emit(D3DSIO_MOV, d, {src});
    }
}

Value ShaderModelWriter::predicate() {
    Value p = konst(1, 1);
    for (const auto& c : conditions_) {
        Value v = {c.first};
        p = mul(p, c.second ? notOf(v) : v);
    }
    return p;
}

// Kills the pixel where any component of v is negative, under the enclosing conditions.
void ShaderModelWriter::kill(const Value& v) {
    if (profile_.vertex) {
        error(here_, std::string(profile_.name) + ": discard and clip are only available in fragment programs");
        return;
    }
    Value p = predicate();
    // where the conditions are false the value becomes 0, which does not kill
    Value x = v;
    if (!(allConst(p) && p[0].value == 1)) x = select(p, v, konst(0, 1));
    bool never = allConst(x);
    for (const Comp& c : x) never = never && c.value >= 0;
    if (never) return;
    int n = profile_.pixel1() ? 3 : 4;
    Value full = broadcast(x, n);
    while (static_cast<int>(full.size()) < n) full.push_back(full.back());
    int t = code_.newTemp();
    DstOperand d;
    d.type = kVirtualTemp;
    d.index = t;
    emit(D3DSIO_MOV, d, {operand(full, 4)});
    Instruction in;
    in.opcode = D3DSIO_TEXKILL;
    in.dst.type = kVirtualTemp;
    in.dst.index = t;
    in.dst.mask = profile_.pixel1() ? 0x7 : 0xF;
    code_.instructions().push_back(in);
}

// ---- statements ----

VarDecl* ShaderModelWriter::pseudo(const char* name) {
    pseudo_.push_back(std::make_unique<VarDecl>());
    pseudo_.back()->name = name;
    return pseudo_.back().get();
}

Value& ShaderModelWriter::varValue(VarDecl* v) {
    auto it = env_.find(v);
    if (it == env_.end()) it = env_.emplace(v, konst(0, flatSize(v->type))).first;
    return it->second;
}

void ShaderModelWriter::branch(const Comp& cond, const std::function<void()>& whenTrue,
                               const std::function<void()>& whenFalse) {
    if (cond.kind == Comp::Const) {
        if (cond.value != 0) whenTrue();
        else whenFalse();
        return;
    }
    std::map<const VarDecl*, Value> saved = env_;
    conditions_.push_back({cond, false});
    whenTrue();
    conditions_.pop_back();
    std::map<const VarDecl*, Value> onTrue = std::move(env_);
    env_ = saved;
    conditions_.push_back({cond, true});
    whenFalse();
    conditions_.pop_back();
    for (auto& [var, value] : saved) {
        auto t = onTrue.find(var);
        auto f = env_.find(var);
        if (t == onTrue.end() || f == env_.end()) continue;
        if (t->second == f->second) continue;
        f->second = select({cond}, t->second, f->second);
    }
    for (auto it = env_.begin(); it != env_.end();)
        it = saved.count(it->first) ? std::next(it) : env_.erase(it);
}

// What stops the rest of a block: a return of this function, a break or continue of its loop.
bool ShaderModelWriter::stopCondition(Comp& stop) {
    std::vector<Comp> flags;
    if (!frames_.empty()) flags.push_back(varValue(frames_.back().returned)[0]);
    if (!loops_.empty() && loops_.back().frame == frames_.size()) {
        flags.push_back(varValue(loops_.back().broke)[0]);
        flags.push_back(varValue(loops_.back().continued)[0]);
    }
    Value any = konst(0, 1);
    for (const Comp& f : flags) {
        if (f.kind == Comp::Const && f.value != 0) {
            stop = konst(1);
            return true;
        }
        if (f.kind != Comp::Const) any = allConst(any) ? Value{f} : vmax(any, {f});
    }
    stop = any[0];
    return stop.kind != Comp::Const;
}

void ShaderModelWriter::runStmts(const std::vector<std::unique_ptr<Stmt>>& list, size_t from) {
    for (size_t i = from; i < list.size() && !stopped_; ++i) {
        exec(*list[i]);
        Comp stop;
        bool dynamic = stopCondition(stop);
        if (!dynamic && stop.value != 0) return;
        if (!dynamic) continue;
        branch(stop, [] {}, [&] {
            if (!frames_.empty()) varValue(frames_.back().returned) = konst(0, 1);
            if (!loops_.empty() && loops_.back().frame == frames_.size()) {
                varValue(loops_.back().broke) = konst(0, 1);
                varValue(loops_.back().continued) = konst(0, 1);
            }
            runStmts(list, i + 1);
        });
        return;
    }
}

void ShaderModelWriter::loop(const Stmt& s) {
    if (s.kind == Stmt::For && s.init) exec(*s.init);
    Loop l{pseudo("broke"), pseudo("continued"), frames_.size()};
    loops_.push_back(l);
    varValue(l.broke) = konst(0, 1);
    varValue(l.continued) = konst(0, 1);
    bool first = true;
    for (int iteration = 0;; ++iteration) {
        if (stopped_) break;
        if (iteration >= kMaxUnrolledIterations || budget_ > 64L * profile_.maxArith + 4096) {
            error(s.loc, std::string(profile_.name) + ": the loop runs too many times to unroll");
            break;
        }
        bool checkFirst = s.kind != Stmt::Do || !first;
        first = false;
        if (checkFirst && s.expr) {
            here_ = s.expr->loc;
            Value c = eval(*s.expr);
            if (c.empty() || c[0].kind != Comp::Const) {
                error(s.expr->loc, std::string(profile_.name) +
                                       ": the loop's condition is not known at compile time, so the loop cannot be unrolled");
                break;
            }
            if (c[0].value == 0) break;
        }
        Value stopV = {varValue(l.broke)[0]};
        if (!frames_.empty()) stopV = vmax(stopV, {varValue(frames_.back().returned)[0]});
        Comp stop = stopV[0];
        if (stop.kind == Comp::Const && stop.value != 0) break;
        varValue(l.continued) = konst(0, 1);
        branch(stop, [] {}, [&] { exec(*s.then); });
        varValue(l.continued) = konst(0, 1);
        if (s.kind == Stmt::For && s.step) eval(*s.step);
        if (s.kind == Stmt::Do && s.expr) {
            Value c = eval(*s.expr);
            if (c.empty() || c[0].kind != Comp::Const) {
                error(s.expr->loc, std::string(profile_.name) +
                                       ": the loop's condition is not known at compile time, so the loop cannot be unrolled");
                break;
            }
            if (c[0].value == 0) break;
            first = true;  // the condition was just tested
        }
    }
    loops_.pop_back();
}

void ShaderModelWriter::exec(const Stmt& s) {
    if (stopped_) return;
    here_ = s.loc;
    switch (s.kind) {
    case Stmt::Block:
        runStmts(s.stmts, 0);
        break;
    case Stmt::Decl:
        for (const VarPtr& v : s.decls) {
            Value init = v->init ? eval(*v->init) : konst(0, flatSize(v->type));
            init = broadcast(init, flatSize(v->type));
            env_[v.get()] = init;
        }
        break;
    case Stmt::ExprS:
        if (s.expr) eval(*s.expr);
        break;
    case Stmt::If: {
        Value c = eval(*s.expr);
        Comp cond = c.empty() ? konst(0) : c[0];
        branch(cond, [&] { exec(*s.then); }, [&] {
            if (s.otherwise) exec(*s.otherwise);
        });
        break;
    }
    case Stmt::For:
    case Stmt::While:
    case Stmt::Do:
        loop(s);
        break;
    case Stmt::Break:
        if (!loops_.empty()) varValue(loops_.back().broke) = konst(1, 1);
        break;
    case Stmt::Continue:
        if (!loops_.empty()) varValue(loops_.back().continued) = konst(1, 1);
        break;
    case Stmt::Return:
        if (!frames_.empty()) {
            if (s.expr) {
                Value v = eval(*s.expr);
                VarDecl* rv = frames_.back().value;
                varValue(rv) = broadcast(v, flatSize(rv->type));
            }
            varValue(frames_.back().returned) = konst(1, 1);
        }
        break;
    case Stmt::Discard:
        kill(konst(-1, 1));
        break;
    case Stmt::Empty:
        break;
    }
}

// ---- expressions ----

bool ShaderModelWriter::lvalue(const Expr& e, VarDecl*& var, std::vector<int>& at) {
    switch (e.kind) {
    case Expr::Ident:
        if (!e.var) return false;
        var = e.var;
        at.clear();
        for (int i = 0; i < flatSize(e.var->type); ++i) at.push_back(i);
        return true;
    case Expr::Member: {
        if (!lvalue(*e.kids[0], var, at)) return false;
        const Type& bt = e.kids[0]->type;
        std::vector<int> sub;
        if (e.member == MemberKind::Field) {
            int off = fieldOffset(*bt.st, e.fieldIndex);
            int n = flatSize(bt.st->members[static_cast<size_t>(e.fieldIndex)]->type);
            for (int i = 0; i < n; ++i) sub.push_back(at[static_cast<size_t>(off + i)]);
        } else if (e.member == MemberKind::MatrixSwizzle) {
            for (int rc : e.comps) sub.push_back(at[static_cast<size_t>(rc / 4 * bt.cols + rc % 4)]);
        } else {
            for (int c : e.comps) sub.push_back(at[static_cast<size_t>(bt.shape == Shape::Scalar ? 0 : c)]);
        }
        at = sub;
        return true;
    }
    case Expr::Index: {
        if (!lvalue(*e.kids[0], var, at)) return false;
        Value ix = eval(*e.kids[1]);
        if (ix.empty() || ix[0].kind != Comp::Const) {
            error(e.loc, std::string(profile_.name) + ": writing through an index not known at compile time is not supported");
            return false;
        }
        const Type& bt = e.kids[0]->type;
        int n = flatSize(e.type);
        int count = bt.isArray() ? bt.arraySize : bt.isMatrix() ? bt.rows : bt.size();
        int i = static_cast<int>(ix[0].value);
        if (i < 0 || i >= count) {
            error(e.loc, "index " + std::to_string(i) + " is out of bounds");
            return false;
        }
        std::vector<int> sub(at.begin() + i * n, at.begin() + (i + 1) * n);
        at = sub;
        return true;
    }
    default:
        error(e.loc, "this expression cannot be assigned to");
        return false;
    }
}

void ShaderModelWriter::store(VarDecl* var, const std::vector<int>& at, const Value& v) {
    Value& target = varValue(var);
    Value src = broadcast(v, static_cast<int>(at.size()));
    for (size_t i = 0; i < at.size() && i < src.size(); ++i) target[static_cast<size_t>(at[i])] = src[i];
}

Value ShaderModelWriter::convert(const Value& v, const Type& from, const Type& to) {
    if (to.isArray() || to.base == Base::Struct || from.isArray() || from.base == Base::Struct) return v;
    Value r;
    int n = to.components();
    if (from.shape == Shape::Scalar) {
        r = konst(0, n);
        for (Comp& c : r) c = v.empty() ? konst(0) : v[0];
    } else if (from.shape == Shape::Matrix && to.shape == Shape::Matrix) {
        for (int i = 0; i < to.rows; ++i)
            for (int j = 0; j < to.cols; ++j) r.push_back(v[static_cast<size_t>(i * from.cols + j)]);
    } else {
        r = slice(v, 0, n);
    }
    bool fromFloat = from.isFloatLike();
    if (to.base == Base::Bool && from.base != Base::Bool) r = toBool(r);
    else if (to.base == Base::Int && fromFloat) r = trunc(r);
    return r;
}

Value ShaderModelWriter::eval(const Expr& e) {
    if (stopped_) return konst(0, std::max(1, flatSize(e.type)));
    switch (e.kind) {
    case Expr::Literal:
        return {konst(literalValue(e))};
    case Expr::Ident: {
        if (!e.var) {
            error(e.loc, std::string(profile_.name) + ": \"" + e.text +
                             "\" is OpenGL state, which Direct3D programs cannot read; pass it as a uniform parameter");
            return konst(0, std::max(1, flatSize(e.type)));
        }
        auto u = uniforms_.find(e.var);
        if (u != uniforms_.end()) return u->second;
        return varValue(e.var);
    }
    case Expr::Binary:
        return evalBinary(e);
    case Expr::Unary: {
        const std::string& o = e.text;
        if (o == "++" || o == "--") {
            VarDecl* var = nullptr;
            std::vector<int> at;
            Value old = eval(*e.kids[0]);
            Value nv = add(old, konst(o == "++" ? 1.0f : -1.0f, 1));
            if (lvalue(*e.kids[0], var, at)) store(var, at, nv);
            return nv;
        }
        Value x = eval(*e.kids[0]);
        if (o == "-") return neg(x);
        if (o == "!") return notOf(x);
        if (o == "~") {
            error(e.loc, std::string(profile_.name) + ": bitwise operators are not supported");
            return x;
        }
        return x;
    }
    case Expr::Postfix: {
        VarDecl* var = nullptr;
        std::vector<int> at;
        Value old = eval(*e.kids[0]);
        Value nv = add(old, konst(e.text == "++" ? 1.0f : -1.0f, 1));
        if (lvalue(*e.kids[0], var, at)) store(var, at, nv);
        return old;
    }
    case Expr::Assign:
        return evalAssign(e);
    case Expr::Ternary: {
        Value c = eval(*e.kids[0]);
        if (c.size() == 1 && c[0].kind == Comp::Const) return eval(*e.kids[c[0].value != 0 ? 1 : 2]);
        Value a = eval(*e.kids[1]);
        Value b = eval(*e.kids[2]);
        return select(c, a, b);
    }
    case Expr::Call:
        return evalCall(e);
    case Expr::Construct: {
        Value r;
        for (const ExprPtr& k : e.kids) {
            Value kv = eval(*k);
            r.insert(r.end(), kv.begin(), kv.end());
        }
        int n = flatSize(e.type);
        if (static_cast<int>(r.size()) == 1 && n > 1) return broadcast(r, n);
        return r;
    }
    case Expr::Cast:
    case Expr::Convert:
        return convert(eval(*e.kids[0]), e.kids[0]->type, e.type);
    case Expr::Member:
        return evalMember(e);
    case Expr::Index:
        return evalIndex(e);
    case Expr::Comma: {
        Value r;
        for (const ExprPtr& k : e.kids) r = eval(*k);
        return r;
    }
    case Expr::InitList:
        break;
    }
    error(e.loc, "unsupported expression");
    return konst(0, 1);
}

Value ShaderModelWriter::evalMember(const Expr& e) {
    Value b = eval(*e.kids[0]);
    const Type& bt = e.kids[0]->type;
    if (e.member == MemberKind::Field) {
        int off = fieldOffset(*bt.st, e.fieldIndex);
        return slice(b, off, flatSize(bt.st->members[static_cast<size_t>(e.fieldIndex)]->type));
    }
    Value r;
    if (e.member == MemberKind::MatrixSwizzle) {
        for (int rc : e.comps) r.push_back(b[static_cast<size_t>(rc / 4 * bt.cols + rc % 4)]);
        return r;
    }
    for (int c : e.comps) r.push_back(b[static_cast<size_t>(bt.shape == Shape::Scalar ? 0 : c)]);
    return r;
}

Value ShaderModelWriter::evalIndex(const Expr& e) {
    Value b = eval(*e.kids[0]);
    Value ix = eval(*e.kids[1]);
    const Type& bt = e.kids[0]->type;
    int n = flatSize(e.type);
    int count = bt.isArray() ? bt.arraySize : bt.isMatrix() ? bt.rows : bt.size();
    if (!ix.empty() && ix[0].kind == Comp::Const) {
        int i = static_cast<int>(ix[0].value);
        if (i < 0 || i >= count) {
            error(e.loc, "index " + std::to_string(i) + " is out of bounds");
            return konst(0, n);
        }
        return slice(b, i * n, n);
    }
    // an index known at run time: constant registers through the address register
    if (!profile_.vertex)
        return unsupported(e.loc, "indexing with a value not known at compile time needs a vertex profile"), konst(0, n);
    int stride = 0;
    bool ok = !b.empty();
    for (const Comp& c : b) ok = ok && c.kind == Comp::Reg && c.type == D3DSPR_CONST && !c.neg;
    if (ok && count > 1) stride = b[static_cast<size_t>(n)].index - b[0].index;
    for (int k = 0; ok && k < count; ++k)
        for (int j = 0; j < n; ++j) {
            const Comp& c = b[static_cast<size_t>(k * n + j)];
            const Comp& c0 = b[static_cast<size_t>(j)];
            ok = ok && c.comp == c0.comp && c.index == c0.index + k * stride;
        }
    if (!ok) return unsupported(e.loc, "only uniform arrays can be indexed with a value not known at compile time"), konst(0, n);
    Value scaled = stride == 1 ? Value{ix[0]} : mul({ix[0]}, konst(static_cast<float>(stride), 1));
    DstOperand a;
    a.type = D3DSPR_ADDR;
    a.index = 0;
    a.mask = 1;
    emit(profile_.major >= 2 ? D3DSIO_MOVA : D3DSIO_MOV, a, {operand(scaled, 1)});
    Value r;
    std::map<int, int> rows;  // constant register -> temporary
    for (int j = 0; j < n; ++j) {
        const Comp& c0 = b[static_cast<size_t>(j)];
        auto it = rows.find(c0.index);
        if (it == rows.end()) {
            int t = code_.newTemp();
            DstOperand d;
            d.type = kVirtualTemp;
            d.index = t;
            SrcOperand s;
            s.type = D3DSPR_CONST;
            s.index = c0.index;
            s.relative = true;
            emit(D3DSIO_MOV, d, {s});
            it = rows.emplace(c0.index, t).first;
        }
        r.push_back(result(it->second, 4)[c0.comp]);
    }
    return r;
}

Value ShaderModelWriter::evalBinary(const Expr& e) {
    const std::string& o = e.text;
    Value a = eval(*e.kids[0]);
    Value b = eval(*e.kids[1]);
    const Type& lt = e.kids[0]->type;
    const Type& rt = e.kids[1]->type;
    (void)lt;
    (void)rt;
    if (o == "+") return add(a, b);
    if (o == "-") return sub(a, b);
    if (o == "*") return mul(a, b);
    if (o == "/") {
        if (allConst(a) && allConst(b))
            return componentwise(D3DSIO_MUL, {a, b}, [](const float* x) { return x[0] / x[1]; });
        Value r = mul(a, rcp(b));
        if (e.type.base == Base::Int) r = trunc(r);
        return r;
    }
    if (o == "%") {
        if (allConst(a) && allConst(b))
            return componentwise(D3DSIO_MUL, {a, b}, [](const float* x) { return std::fmod(x[0], x[1]); });
        Value q = trunc(mul(a, rcp(b)));
        return sub(a, mul(b, q));
    }
    if (o == "<") return less(a, b);
    if (o == ">") return less(b, a);
    if (o == "<=") return greaterEq(b, a);
    if (o == ">=") return greaterEq(a, b);
    if (o == "==") return equal(a, b);
    if (o == "!=") return notOf(equal(a, b));
    if (o == "&&") return mul(a, b);
    if (o == "||") return vmax(a, b);
    error(e.loc, std::string(profile_.name) + ": operator '" + o + "' is not supported");
    return a;
}

Value ShaderModelWriter::evalAssign(const Expr& e) {
    VarDecl* var = nullptr;
    std::vector<int> at;
    Value rhs = eval(*e.kids[1]);
    if (!lvalue(*e.kids[0], var, at)) return rhs;
    Value v = rhs;
    if (e.text != "=") {
        Value old;
        Value& cur = varValue(var);
        for (int i : at) old.push_back(cur[static_cast<size_t>(i)]);
        std::string o = e.text.substr(0, e.text.size() - 1);
        if (o == "+") v = add(old, rhs);
        else if (o == "-") v = sub(old, rhs);
        else if (o == "*") v = mul(old, rhs);
        else if (o == "/") v = allConst(old) && allConst(rhs)
                                   ? componentwise(D3DSIO_MUL, {old, rhs}, [](const float* x) { return x[0] / x[1]; })
                                   : mul(old, rcp(rhs));
        else error(e.loc, std::string(profile_.name) + ": operator '" + e.text + "' is not supported");
    }
    store(var, at, v);
    Value r;
    Value& cur = varValue(var);
    for (int i : at) r.push_back(cur[static_cast<size_t>(i)]);
    return r;
}

Value ShaderModelWriter::evalCall(const Expr& e) {
    if (e.builtin >= 0) return evalBuiltin(e);
    FuncDecl* f = e.func ? (e.func->definition ? e.func->definition : e.func) : nullptr;
    if (!f || !f->body) {
        error(e.loc, "function \"" + e.text + "\" has no body");
        return konst(0, std::max(1, flatSize(e.type)));
    }
    if (inlineDepth_ > 64) {
        error(e.loc, "calls nest too deeply");
        return konst(0, std::max(1, flatSize(e.type)));
    }
    std::vector<Value> args;
    for (size_t i = 0; i < f->params.size() && i < e.kids.size(); ++i) {
        const VarDecl& p = *f->params[i];
        args.push_back(p.isIn || !p.isOut ? broadcast(eval(*e.kids[i]), flatSize(p.type)) : konst(0, flatSize(p.type)));
    }
    for (size_t i = 0; i < args.size(); ++i) env_[f->params[i].get()] = args[i];
    Frame frame{pseudo("returned"), pseudo("result")};
    frame.value->type = f->returnType;
    varValue(frame.returned) = konst(0, 1);
    varValue(frame.value) = konst(0, flatSize(f->returnType));
    frames_.push_back(frame);
    ++inlineDepth_;
    exec(*f->body);
    --inlineDepth_;
    frames_.pop_back();
    Value ret = varValue(frame.value);
    std::vector<Value> outs;
    for (size_t i = 0; i < args.size(); ++i) outs.push_back(varValue(f->params[i].get()));
    env_.erase(frame.returned);
    env_.erase(frame.value);
    for (size_t i = 0; i < args.size(); ++i) env_.erase(f->params[i].get());
    for (size_t i = 0; i < args.size(); ++i) {
        const VarDecl& p = *f->params[i];
        if (!p.isOut) continue;
        VarDecl* var = nullptr;
        std::vector<int> at;
        if (lvalue(*e.kids[i], var, at)) store(var, at, outs[i]);
    }
    return ret;
}

Value ShaderModelWriter::mulBuiltin(const Value& a, const Type& at, const Value& b, const Type& bt) {
    if (at.isMatrix() && !bt.isMatrix()) {  // M v: one dot per row
        Value r;
        for (int i = 0; i < at.rows; ++i) {
            Value d = dot(slice(a, i * at.cols, at.cols), slice(b, 0, at.cols));
            r.push_back(d[0]);
        }
        // rows written one component each into one register
        if (!allConst(r)) {
            bool separate = true;
            for (const Comp& c : r) separate = separate && c.kind == Comp::Reg && c.type == kVirtualTemp && c.comp == 0;
            if (separate && r.size() > 1) {
                // retarget the dot products into components of one temporary
                int t = code_.newTemp();
                std::vector<Instruction>& code = code_.instructions();
                for (size_t i = 0; i < r.size(); ++i)
                    for (size_t k = code.size(); k-- > 0;)
                        if (code[k].hasDst && code[k].dst.type == kVirtualTemp && code[k].dst.index == r[i].index) {
                            bool onlyHere = true;
                            for (size_t m = k + 1; m < code.size(); ++m)
                                for (const SrcOperand& s : code[m].src)
                                    onlyHere = onlyHere && !(s.type == kVirtualTemp && s.index == r[i].index);
                            if (onlyHere && code[k].dst.mask == 1 &&
                                (code[k].opcode == D3DSIO_DP3 || code[k].opcode == D3DSIO_DP4)) {
                                code[k].dst.index = t;
                                code[k].dst.mask = 1 << i;
                                r[i].index = t;
                                r[i].comp = static_cast<uint8_t>(i);
                            }
                            break;
                        }
            }
        }
        return r;
    }
    if (!at.isMatrix() && bt.isMatrix()) {  // v M: rows scaled and summed
        Value r = mul(slice(b, 0, bt.cols), slice(a, 0, 1));
        for (int i = 1; i < bt.rows; ++i) r = mad(slice(b, i * bt.cols, bt.cols), slice(a, i, 1), r);
        return r;
    }
    if (at.isMatrix() && bt.isMatrix()) {  // row i of the product: a's row i times b
        Value r;
        for (int i = 0; i < at.rows; ++i) {
            Value row = mul(slice(b, 0, bt.cols), slice(a, i * at.cols, 1));
            for (int k = 1; k < at.cols; ++k)
                row = mad(slice(b, k * bt.cols, bt.cols), slice(a, i * at.cols + k, 1), row);
            r.insert(r.end(), row.begin(), row.end());
        }
        return r;
    }
    return dot(a, b);
}

Value ShaderModelWriter::evalBuiltin(const Expr& e) {
    const BuiltinInfo& info = builtinInfo(e.builtin);
    std::string name = info.name;
    if (info.kind == BuiltinKind::Texture) return evalTexture(e, name);
    std::vector<Value> a;
    for (const ExprPtr& k : e.kids) a.push_back(eval(*k));
    auto arg = [&](size_t i) -> const Value& { return a[i]; };
    int n = std::max(1, flatSize(e.type));
    switch (info.kind) {
    case BuiltinKind::Componentwise: {
        if (name == "abs") return abs(arg(0));
        if (name == "saturate") return saturate(arg(0));
        if (name == "clamp") return vmin(vmax(arg(0), arg(1)), arg(2));
        if (name == "min") return vmin(arg(0), arg(1));
        if (name == "max") return vmax(arg(0), arg(1));
        if (name == "lerp") return lerp(arg(0), arg(1), arg(2));
        if (name == "frac") return frac(arg(0));
        if (name == "floor") return floor(arg(0));
        if (name == "ceil") return neg(floor(neg(arg(0))));
        if (name == "round") return floor(add(arg(0), konst(0.5f, 1)));
        if (name == "trunc") return trunc(arg(0));
        if (name == "sign") return sign(arg(0));
        if (name == "exp2") return exp2(arg(0));
        if (name == "exp") return exp2(mul(arg(0), konst(1.44269504f, 1)));
        if (name == "log2") return log2(arg(0));
        if (name == "log") return mul(log2(arg(0)), konst(0.693147181f, 1));
        if (name == "log10") return mul(log2(arg(0)), konst(0.301029996f, 1));
        if (name == "pow") return pow(arg(0), arg(1));
        if (name == "sqrt") return sqrt(arg(0));
        if (name == "rsqrt") return rsq(arg(0));
        if (name == "step") return greaterEq(arg(1), arg(0));
        if (name == "smoothstep") {
            Value t = saturate(mul(sub(arg(2), arg(0)), rcp(sub(arg(1), arg(0)))));
            return mul(mul(t, t), sub(konst(3, 1), mul(t, konst(2, 1))));
        }
        if (name == "fmod") {
            Value q = trunc(mul(arg(0), rcp(arg(1))));
            return sub(arg(0), mul(arg(1), q));
        }
        if (name == "sin") return sinCos(arg(0), true);
        if (name == "cos") return sinCos(arg(0), false);
        if (name == "tan") return mul(sinCos(arg(0), true), rcp(sinCos(arg(0), false)));
        if (name == "degrees") return mul(arg(0), konst(57.2957795f, 1));
        if (name == "radians") return mul(arg(0), konst(0.0174532925f, 1));
        if (name == "ldexp") return mul(arg(0), exp2(arg(1)));
        if (name == "atan") return atanOf(arg(0));
        if (name == "asin") return asinOf(arg(0), false);
        if (name == "acos") return asinOf(arg(0), true);
        if (name == "atan2") {
            // atan(y/x), moved to the right quadrant
            Value y = arg(0), x = arg(1);
            Value t = atanOf(mul(y, rcp(x)));
            Value back = less(x, konst(0, 1));
            Value shift = select(less(y, konst(0, 1)), konst(-kPi, 1), konst(kPi, 1));
            return add(t, mul(back, shift));
        }
        if (name == "sinh" || name == "cosh" || name == "tanh") {
            Value p = exp2(mul(arg(0), konst(1.44269504f, 1)));
            Value m = exp2(mul(arg(0), konst(-1.44269504f, 1)));
            if (name == "sinh") return mul(sub(p, m), konst(0.5f, 1));
            if (name == "cosh") return mul(add(p, m), konst(0.5f, 1));
            return mul(sub(p, m), rcp(add(p, m)));
        }
        break;
    }
    case BuiltinKind::Geometric:
        if (name == "dot") return dot(arg(0), arg(1));
        if (name == "length") return sqrt(dot(arg(0), arg(0)));
        if (name == "distance") {
            Value d = sub(arg(0), arg(1));
            return sqrt(dot(d, d));
        }
        if (name == "normalize") return normalize(arg(0));
        if (name == "cross") return cross(arg(0), arg(1));
        if (name == "reflect") return sub(arg(0), mul(mul(dot(arg(1), arg(0)), konst(2, 1)), arg(1)));
        if (name == "faceforward")
            return select(less(dot(arg(2), arg(1)), konst(0, 1)), arg(0), neg(arg(0)));
        if (name == "refract") {
            const Value &i = arg(0), &nn = arg(1), &eta = arg(2);
            Value c = dot(nn, i);
            Value k = sub(konst(1, 1), mul(mul(eta, eta), sub(konst(1, 1), mul(c, c))));
            Value r = sub(mul(eta, i), mul(mad(eta, c, sqrt(k)), nn));
            return select(less(k, konst(0, 1)), konst(0, n), r);
        }
        break;
    case BuiltinKind::Reduce: {
        Value b = e.kids[0]->type.base == Base::Bool ? arg(0) : toBool(arg(0));
        Value r = slice(b, 0, 1);
        for (size_t i = 1; i < b.size(); ++i)
            r = name == "all" ? mul(r, slice(b, static_cast<int>(i), 1)) : vmax(r, slice(b, static_cast<int>(i), 1));
        return r;
    }
    case BuiltinKind::Mul:
        return mulBuiltin(arg(0), e.kids[0]->type, arg(1), e.kids[1]->type);
    case BuiltinKind::Transpose: {
        const Type& t = e.kids[0]->type;
        Value r;
        for (int j = 0; j < t.cols; ++j)
            for (int i = 0; i < t.rows; ++i) r.push_back(arg(0)[static_cast<size_t>(i * t.cols + j)]);
        return r;
    }
    case BuiltinKind::Determinant: {
        const Type& t = e.kids[0]->type;
        const Value& m = arg(0);
        auto at = [&](int i, int j) { return Value{m[static_cast<size_t>(i * t.cols + j)]}; };
        if (t.rows == 1) return at(0, 0);
        if (t.rows == 2) return sub(mul(at(0, 0), at(1, 1)), mul(at(0, 1), at(1, 0)));
        if (t.rows == 3) {
            Value r0 = {m[0], m[1], m[2]}, r1 = {m[3], m[4], m[5]}, r2 = {m[6], m[7], m[8]};
            return dot(r0, cross(r1, r2));
        }
        // 4x4: expansion along the first row
        Value det = konst(0, 1);
        for (int c = 0; c < 4; ++c) {
            int cols[3], k = 0;
            for (int j = 0; j < 4; ++j)
                if (j != c) cols[k++] = j;
            Value r1 = {m[static_cast<size_t>(4 + cols[0])], m[static_cast<size_t>(4 + cols[1])], m[static_cast<size_t>(4 + cols[2])]};
            Value r2 = {m[static_cast<size_t>(8 + cols[0])], m[static_cast<size_t>(8 + cols[1])], m[static_cast<size_t>(8 + cols[2])]};
            Value r3 = {m[static_cast<size_t>(12 + cols[0])], m[static_cast<size_t>(12 + cols[1])], m[static_cast<size_t>(12 + cols[2])]};
            Value minor = dot(r1, cross(r2, r3));
            Value term = mul(at(0, c), minor);
            det = c % 2 ? sub(det, term) : add(det, term);
        }
        return det;
    }
    case BuiltinKind::Lit: {
        const Value &nl = arg(0), &nh = arg(1), &m = arg(2);
        if (profile_.vertex) {
            Value src = {nl[0], nh[0], konst(0), m[0]};
            return op(D3DSIO_LIT, 4, {src});
        }
        Value diffuse = vmax(nl, konst(0, 1));
        Value lit = mul(less(konst(0, 1), nl), greaterEq(nh, konst(0, 1)));
        Value spec = mul(lit, pow(vmax(nh, konst(0, 1)), m));
        return {konst(1), diffuse[0], spec[0], konst(1)};
    }
    case BuiltinKind::Modf: {
        Value ip = trunc(arg(0));
        VarDecl* var = nullptr;
        std::vector<int> at;
        if (lvalue(*e.kids[1], var, at)) store(var, at, ip);
        return sub(arg(0), ip);
    }
    case BuiltinKind::Sincos: {
        Value s = sinCos(arg(0), true), c = sinCos(arg(0), false);
        VarDecl* var = nullptr;
        std::vector<int> at;
        if (lvalue(*e.kids[1], var, at)) store(var, at, s);
        if (lvalue(*e.kids[2], var, at)) store(var, at, c);
        return {};
    }
    case BuiltinKind::Clip:
        kill(arg(0));
        return {};
    case BuiltinKind::IsTest: {
        Value x = arg(0);
        Value finite = less(abs(x), konst(3.4e38f, 1));
        if (name == "isfinite") return finite;
        if (name == "isinf") return notOf(vmax(finite, notOf(equal(x, x))));
        return notOf(equal(x, x));
    }
    case BuiltinKind::Derivative: {
        if (profile_.vertex || !profile_.sm3())
            return unsupported(e.loc, "\"" + name + "\" needs the ps_3_0 profile"), konst(0, n);
        if (name == "fwidth")
            return add(abs(componentwise(D3DSIO_DSX, {arg(0)}, nullptr)), abs(componentwise(D3DSIO_DSY, {arg(0)}, nullptr)));
        return componentwise(name == "ddx" ? D3DSIO_DSX : D3DSIO_DSY, {arg(0)}, nullptr);
    }
    case BuiltinKind::Texture:
        break;
    }
    unsupported(e.loc, "\"" + name + "\" is not supported");
    return konst(0, n);
}

Value ShaderModelWriter::evalTexture(const Expr& e, const std::string& name) {
    Value s = eval(*e.kids[0]);
    Value c = eval(*e.kids[1]);
    std::string rest = name.substr(3);
    std::string family, variant;
    for (const char* f : {"1D", "2D", "3D", "CUBE", "RECT", "1DARRAY", "2DARRAY"})
        if (rest.compare(0, std::strlen(f), f) == 0) family = f;
    variant = rest.substr(family.size());
    if (family == "RECT" || family == "1DARRAY" || family == "2DARRAY")
        return unsupported(e.loc, "\"" + name + "\": Direct3D has no " + family + " textures"), konst(0, 4);
    if (s.empty() || s[0].kind != Comp::Sampler)
        return unsupported(e.loc, "\"" + name + "\" needs a uniform sampler"), konst(0, 4);
    int stage = s[0].index;
    uint32_t control = 0;
    int opcode = D3DSIO_TEX;
    int dims = family == "1D" ? 1 : family == "2D" ? 2 : 3;
    Value coords = slice(c, 0, std::min<int>(static_cast<int>(c.size()), 4));
    if (variant.empty() || variant == "lod" || variant == "bias") {
        // a plain lookup ignores what follows its coordinates: keep the register whole
        int used = variant.empty() ? dims : 3;
        coords = slice(c, 0, std::min<int>(static_cast<int>(c.size()), used));
        bool one = true;
        for (const Comp& k : coords) one = one && k.kind == Comp::Reg && k.type == coords[0].type && k.index == coords[0].index && k.neg == coords[0].neg;
        if (variant != "") coords.push_back(c.size() >= 4 ? c[3] : konst(0));
        // padding may only read what was written (validators check)
        int known = 0xF;
        if (one && coords[0].type == kVirtualTemp) known = written_[coords[0].index];
        if (one && coords[0].kind == Comp::Reg && coords[0].type == D3DSPR_CONST) known = 0;
        while (coords.size() < 4) {
            Comp k = one ? coords[0] : konst(0);
            if (one) k.comp = static_cast<uint8_t>(coords.size());
            if (one && !(known >> coords.size() & 1)) k = konst(0);
            coords.push_back(k);
        }
    }
    std::vector<Value> extra;
    if (e.kids.size() == 4) {
        if (profile_.vertex || !profile_.sm3())
            return unsupported(e.loc, "lookups with derivatives need the ps_3_0 profile"), konst(0, 4);
        opcode = D3DSIO_TEXLDD;
        extra.push_back(broadcast(eval(*e.kids[2]), 4));
        extra.push_back(broadcast(eval(*e.kids[3]), 4));
    }
    if (variant == "proj") {
        if (family == "CUBE") return unsupported(e.loc, "projective cube lookups are not supported"), konst(0, 4);
        // the divisor is the last coordinate given
        if (c.size() < 4) {
            Value q = slice(c, 0, dims);
            while (static_cast<int>(q.size()) < 3) q.push_back(konst(0));
            q.push_back(c.back());
            coords = q;
        }
        control = D3DSI_TEXLD_PROJECT;
    } else if (variant == "bias") {
        if (profile_.vertex) return unsupported(e.loc, "\"" + name + "\" is only available in fragment programs"), konst(0, 4);
        control = D3DSI_TEXLD_BIAS;
    } else if (variant == "lod") {
        if (!profile_.sm3()) return unsupported(e.loc, "\"" + name + "\" needs a shader model 3 profile"), konst(0, 4);
        opcode = D3DSIO_TEXLDL;
    }
    if (profile_.vertex) {
        if (!profile_.sm3()) return unsupported(e.loc, "vertex programs cannot read textures"), konst(0, 4);
        if (opcode != D3DSIO_TEXLDL) {  // the top level of detail
            coords = slice(c, 0, dims);
            while (coords.size() < 3) coords.push_back(konst(0));
            coords.push_back(konst(0));
            opcode = D3DSIO_TEXLDL;
        }
    }
    if (profile_.pixel1()) {
        // tex tN: stage N samples with texture coordinate set N, as they arrive
        bool direct = variant.empty() && !c.empty();
        for (size_t i = 0; direct && i < c.size(); ++i)
            direct = c[i].kind == Comp::Reg && c[i].type == D3DSPR_TEXTURE && c[i].index == stage && !c[i].neg &&
                     c[i].comp == i;
        if (!direct || !texDone_.insert(stage).second)
            return unsupported(e.loc, "texture lookups read texture coordinate set N with sampler N, once each"), konst(0, 4);
        Instruction in;
        in.opcode = D3DSIO_TEX;
        in.dst.type = D3DSPR_TEXTURE;
        in.dst.index = stage;
        code_.instructions().push_back(in);
        int want = flatSize(e.type);
        Value r;
        for (int i = 0; i < (want > 0 ? want : 4); ++i) {
            Comp k;
            k.kind = Comp::Reg;
            k.type = D3DSPR_TEXTURE;
            k.index = stage;
            k.comp = static_cast<uint8_t>(i);
            r.push_back(k);
        }
        return r;
    }
    while (coords.size() < 4) coords.push_back(konst(0));
    SrcOperand co = operand(coords, 4);
    // shader model 2 reads coordinates as they are: no swizzle, no modifier, no constant
    bool plain = co.swizzle == std::array<uint8_t, 4>{{0, 1, 2, 3}} && co.modifier == 0 &&
                 (co.type == kVirtualTemp || co.type == D3DSPR_TEXTURE || co.type == D3DSPR_TEMP);
    if (!profile_.sm3() && !plain) {
        int t = code_.newTemp();
        DstOperand d;
        d.type = kVirtualTemp;
        d.index = t;
        emit(D3DSIO_MOV, d, {co});
        co = SrcOperand();
        co.type = kVirtualTemp;
        co.index = t;
    }
    SrcOperand so;
    so.type = D3DSPR_SAMPLER;
    so.index = stage;
    std::vector<SrcOperand> src = {co, so};
    for (const Value& x : extra) src.push_back(operand(x, 4));
    DstOperand d;
    d.type = kVirtualTemp;
    d.index = code_.newTemp();
    Instruction in;
    in.opcode = opcode;
    in.control = control;
    in.dst = d;
    in.src = src;
    code_.instructions().push_back(in);
    written_[d.index] = 0xF;
    ++budget_;
    int want = flatSize(e.type);
    return slice(result(d.index, 4), 0, want > 0 ? want : 4);
}

// ---- the program ----

bool ShaderModelWriter::write(FuncDecl& entry, CompileResult& result) {
    result_ = &result;
    collectReferences(entry);
    std::vector<ParamInfo> params;
    // samplers with a unit of their own first, so the others take what is left
    auto reserve = [&](const VarDecl& v) {
        std::string base;
        int unit = -1;
        splitSemantic(v.semantic, base, unit);
        if (base == "TEXUNIT" && isSamplerBase(v.type.base) && referenced_.count(&v)) reservedSamplers_.insert(unit);
    };
    for (const VarPtr& p : entry.params) reserve(*p);
    for (const VarPtr& g : unit_.globals) reserve(*g);

    // Direct3D 8's fixed input registers the program uses, so the others go around them
    std::function<void(const Type&, const std::string&)> scan = [&](const Type& t, const std::string& sem) {
        if (t.base == Base::Struct && !t.isArray()) {
            for (const VarPtr& m : t.st->members) scan(m->type, m->semantic);
            return;
        }
        std::string base;
        int index = 0;
        splitSemantic(sem, base, index);
        int count = t.isArray() ? t.arraySize : t.isMatrix() ? t.rows : 1;
        for (int k = 0; k < count && count <= 16; ++k) {
            int usage = -1;
            if (base == "POSITION" || base == "VERTEX") usage = D3DDECLUSAGE_POSITION;
            else if (base == "BLENDWEIGHT") usage = D3DDECLUSAGE_BLENDWEIGHT;
            else if (base == "BLENDINDICES") usage = D3DDECLUSAGE_BLENDINDICES;
            else if (base == "NORMAL") usage = D3DDECLUSAGE_NORMAL;
            else if (base == "PSIZE") usage = D3DDECLUSAGE_PSIZE;
            else if (base == "COLOR" || base == "COL" || base == "DIFFUSE") usage = D3DDECLUSAGE_COLOR;
            else if (base == "TEXCOORD" || base == "TEX") usage = D3DDECLUSAGE_TEXCOORD;
            int r = usage >= 0 ? fixedInputRegister(usage, index + k) : -1;
            if (base == "SPECULAR") r = 6;
            if (r >= 0) fixedInputs_.insert(r);
        }
    };
    if (profile_.vertex && profile_.major == 1)
        for (const VarPtr& p : entry.params)
            if (!p->isUniform && p->isIn) scan(p->type, p->semantic);

    // entry parameters: uniforms and the inputs
    Frame frame{pseudo("returned"), pseudo("result")};
    frame.value->type = entry.returnType;
    for (VarPtr& p : entry.params) {
        const Type& t = p->type;
        bool samplers = isSamplerBase(t.base) || (t.base == Base::Struct && t.st && t.st->hasSampler);
        if (p->isUniform || samplers) {
            if (p->semantic.compare(0, 6, "STATE.") == 0 || p->semantic.compare(0, 8, "GLSTATE.") == 0)
                error(p->loc, std::string(profile_.name) + ": \"" + p->semantic +
                                  "\" is OpenGL state, which Direct3D programs cannot read");
            Value v;
            ParamInfo info = uniformParam(p->name, t, p->semantic, false, referenced_.count(p.get()) != 0, v);
            if (p->init) {
                // defaults are only known when constant
                std::map<const VarDecl*, Value> saved = env_;
                Value d = eval(*p->init);
                if (allConst(d))
                    for (const Comp& c : d) info.defaultValue.push_back(c.value);
                env_ = saved;
            }
            if (!v.empty()) uniforms_[p.get()] = v;
            params.push_back(std::move(info));
            continue;
        }
        ParamInfo info;
        info.name = info.path = p->name;
        info.type = t;
        info.semantic = p->semantic;
        info.isIn = p->isIn;
        info.isOut = p->isOut;
        info.referenced = true;
        Value v = p->isIn ? readVaryings(t, p->semantic, p->loc, p->name, info) : konst(0, flatSize(t));
        env_[p.get()] = v;
        params.push_back(std::move(info));
    }
    size_t entryParams = params.size();
    // global uniforms
    for (VarPtr& g : unit_.globals) {
        if (!g->isUniform) continue;
        if (g->semantic.compare(0, 6, "STATE.") == 0 || g->semantic.compare(0, 8, "GLSTATE.") == 0)
            error(g->loc, std::string(profile_.name) + ": \"" + g->semantic +
                              "\" is OpenGL state, which Direct3D programs cannot read");
        Value v;
        ParamInfo info = uniformParam(g->name, g->type, g->semantic, true, referenced_.count(g.get()) != 0, v);
        if (g->init) {
            Value d = eval(*g->init);
            if (allConst(d))
                for (const Comp& c : d) info.defaultValue.push_back(c.value);
        }
        if (!v.empty()) uniforms_[g.get()] = v;
        params.push_back(std::move(info));
    }
    if (!(profile_.vertex && profile_.major == 1 && opt_.noDeclarations))
        for (const Instruction& d : inputDecls_)
            if (d.opcode == D3DSIO_DCL) code_.addDeclaration(d);

    // static globals get their values first
    for (VarPtr& g : unit_.globals) {
        if (g->isUniform) continue;
        env_[g.get()] = g->init ? broadcast(eval(*g->init), flatSize(g->type)) : konst(0, flatSize(g->type));
    }
    varValue(frame.returned) = konst(0, 1);
    varValue(frame.value) = konst(0, flatSize(entry.returnType));
    frames_.push_back(frame);
    if (entry.body) exec(*entry.body);
    frames_.pop_back();

    // outputs
    std::vector<ParamInfo> retInfo;
    if (!entry.returnType.isVoid()) {
        if (entry.returnType.base == Base::Struct || !entry.returnSemantic.empty())
            collectOutputs(varValue(frame.value), entry.returnType, entry.returnSemantic, entry.loc, "return", retInfo, false);
        else
            error(entry.loc, "the entry function's return value has no semantic");
    }
    size_t pi = 0;
    for (VarPtr& p : entry.params) {
        if (pi >= entryParams) break;
        ParamInfo& info = params[pi++];
        if (info.uniform || !p->isOut) continue;
        std::vector<ParamInfo> sub;
        collectOutputs(varValue(p.get()), p->type, p->semantic, p->loc, p->name, sub, p->isIn);
        if (p->type.base == Base::Struct && !p->isIn) info.children = std::move(sub);
    }
    if (!entry.returnType.isVoid() && entry.returnType.base == Base::Struct) {
        ParamInfo r;
        r.name = r.path = "return";
        r.type = entry.returnType;
        r.semantic = entry.returnSemantic;
        r.isIn = false;
        r.isOut = true;
        r.referenced = true;
        r.children = std::move(retInfo);
        params.insert(params.begin() + static_cast<long>(entryParams), std::move(r));
    }
    if (profile_.vertex) {
        bool hasPosition = false;
        for (const Output& o : outputs_)
            hasPosition = hasPosition || (o.type == D3DSPR_RASTOUT && o.index == D3DSRO_POSITION) ||
                          (o.type == D3DSPR_OUTPUT && o.mask == 0xF && o.index == 0);
        (void)hasPosition;
    }
    writeOutputs();
    for (const auto& [stage, base] : samplers_) {
        Instruction d;
        d.opcode = D3DSIO_DCL;
        d.dst.type = D3DSPR_SAMPLER;
        d.dst.index = stage;
        uint32_t tt = base == Base::SamplerCube ? D3DSTT_CUBE : base == Base::Sampler3D ? D3DSTT_VOLUME : D3DSTT_2D;
        d.dclToken = tt;
        if (!profile_.pixel1() && (!profile_.vertex || profile_.sm3())) code_.addDeclaration(d);
    }
    result.params = std::move(params);
    if (diag_.errorCount()) return false;

    code_.removeDeadCode();
    code_.coalesceMoves();
    code_.foldOutputMoves();
    std::string limit = code_.finish(nextConst_);
    if (limit.empty() && profile_.pixel1()) limit = code_.checkPixel1();
    if (!limit.empty()) {
        diag_.error(entry.loc, kWriterError, limit);
        return false;
    }
    code_.encode(result.bytecode);
    // the listing's header: where each parameter lives
    std::string header;
    std::function<void(const ParamInfo&)> describe = [&](const ParamInfo& p) {
        if (p.uniform && p.children.empty() && p.registerIndex >= 0) {
            const char* file = p.registerSet == RegisterSet::Sampler ? "s" : "c";
            header += "//   " + p.type.name() + " " + p.path + " : " + file + std::to_string(p.registerIndex) + " (" +
                      std::to_string(p.registerCount) + ")\n";
        }
        for (const ParamInfo& c : p.children) describe(c);
    };
    for (const ParamInfo& p : result.params) describe(p);
    if (!header.empty()) header = "// Parameters:\n" + header;
    result.assembly = code_.listing(header);
    return true;
}

}}  // namespace vorn::cg

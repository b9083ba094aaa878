// Where the shader-model writer puts values, uniforms (c registers, sampler stages) and varyings.
#include "CgShaderModelWriter.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vorn { namespace cg {

using Value = ShaderArithmetic::Value;

// ---- layout ----

bool ShaderModelWriter::isSamplerBase(Base b) { return b >= Base::Sampler && b <= Base::SamplerRect; }

// "TEXCOORD3" -> ("TEXCOORD", 3)
void ShaderModelWriter::splitSemantic(const std::string& sem, std::string& base, int& index) {
    // The whole string and index 0 are the defaults. Only a run of trailing digits is split off:
    // "TEXCOORD3" finds the last non-digit at 7, so index is 3 and base is "TEXCOORD". "COLOR" has
    // no trailing digits and stays ("COLOR", 0). An all-digit string gives npos and is left whole
    // with index 0.
    base = sem;
    index = 0;
    size_t d = sem.find_last_not_of("0123456789");
    if (d != std::string::npos && d + 1 < sem.size()) {
        index = std::atoi(sem.c_str() + d + 1);
        base = sem.substr(0, d + 1);
    }
}

// Counts the flattened components of a type. An array is its size times its element's size. A
// struct is the sum over its members, and a struct with no declaration counts 0. Void is 0, a
// sampler takes one slot, and anything else uses components().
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

// Gives the flat position of member field inside s, as the sum of the flat sizes of the members
// before it. Field 0 always gives 0. Field must not exceed the member count.
int ShaderModelWriter::fieldOffset(const StructDecl& s, int field) {
    int n = 0;
    for (int i = 0; i < field; ++i) n += flatSize(s.members[static_cast<size_t>(i)]->type);
    return n;
}

// ---- references: which uniforms get registers ----

void ShaderModelWriter::collectExpr(const Expr& e) {
    // Every identifier that names a variable is recorded, so uniforms read anywhere in the walk
    // end up in referenced_.
    if (e.kind == Expr::Ident && e.var) referenced_.insert(e.var);
    if (e.kind == Expr::Call && e.func) {
        // A call through a prototype is followed to its definition when there is one, so the body
        // that really runs is walked.
        FuncDecl* f = e.func->definition ? e.func->definition : e.func;
        // visitedFuncs_ makes each function body walk once only. This stops recursion and avoids
        // repeat walks for functions called from many places. Default-argument initializers are
        // walked along with the body.
        if (f->body && visitedFuncs_.insert(f).second) {
            collectStmt(*f->body);
            for (const VarPtr& p : f->params)
                if (p->init) collectExpr(*p->init);
        }
    }
    for (const ExprPtr& k : e.kids)
        if (k) collectExpr(*k);
}

// Visits every child slot a statement can own: nested statements, declarations with initializers,
// the main and step expressions, the for-init, and both branches.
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

// Walks the entry body and the initializers of non-uniform globals, since those initializers run
// with the program and can read uniforms. Initializers of uniform globals are not walked.
void ShaderModelWriter::collectReferences(const FuncDecl& entry) {
    if (entry.body) collectStmt(*entry.body);
    for (const VarPtr& g : unit_.globals)
        if (!g->isUniform && g->init) collectExpr(*g->init);
}

// ---- uniforms ----

int ShaderModelWriter::takeSampler(int wanted) {
    // An explicit unit is returned as it is, even if another sampler already holds it.
    if (wanted >= 0) return wanted;
    // Otherwise the lowest stage that is neither reserved nor already given out is used.
    int s = 0;
    while (reservedSamplers_.count(s) || samplers_.count(s)) ++s;
    return s;
}

// Places a uniform and appends its components to value in flat order. Arrays and structs place
// each child in turn, and their own range is taken from the children.
void ShaderModelWriter::placeUniform(ParamInfo& p, const Type& t, Value* value) {
    if (t.isArray() || t.base == Base::Struct) {
        RegisterSet set = RegisterSet::None;
        int first = -1, count = 0;
        bool mixed = false;
        for (ParamInfo& c : p.children) {
            Type ct = c.type;
            placeUniform(c, ct, value);
            // first < 0 means no child has been placed yet, so the first child sets the
            // aggregate's starting register and register set.
            if (first < 0) {
                first = c.registerIndex;
                set = c.registerSet;
            } else if (c.registerSet != set) {
                mixed = true;
            }
            count += c.registerCount;
        }
        // If the children land in different register sets, such as a struct holding a float4 and a
        // sampler, the aggregate keeps its register fields as they were and only the children
        // carry placements.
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
        // splitSemantic resets unit to 0, so a bare "TEXUNIT" asks for stage 0. Any other semantic
        // goes back to -1, which lets takeSampler choose.
        splitSemantic(p.semantic, base, unit);
        if (base != "TEXUNIT") unit = -1;
        int s = takeSampler(unit);
        // Recording the stage here is what makes later takeSampler calls skip it.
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
    // A matrix takes one c register per row, each holding cols components. Anything else takes one
    // register. For example, a 3x4 matrix at nextConst_ 10 uses c10..c12 and appends 12
    // components, c10.x through c12.w.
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

// Builds the parameter tree for a uniform. Each node the tree admits is charged one unit against
// parameterBound_. Registers are placed only when the uniform is referenced and the tree marks it
// as uniform; otherwise value is left untouched.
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
    // For example, COLOR1 maps to 6 and TEXCOORD7 to 14, while TEXCOORD8 and NORMAL1 get -1 and
    // must be placed by the caller.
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

// Maps a semantic to one input register and returns n components that read it. reg comes back as
// the register, or -1 when there is none. A semantic seen before reuses its register through
// inputRegs_.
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
        // SPECULAR is read as colour index 1, so it shares its register with COLOR1. POSITION or
        // VERTEX with an index above 0 matches nothing and is rejected below.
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
        // When a semantic cannot be used, a zero value of the right width is returned so
        // compilation can go on and report more errors.
        if (usage < 0 || index > 15) {
            error(loc, std::string(profile_.name) + ": semantic \"" + semantic + "\" cannot be a vertex input");
            return konst(0, n);
        }
        // The key joins usage and index, so DIFFUSE and COLOR0 share one key and one register.
        std::string key = std::to_string(usage) + ":" + std::to_string(index);
        auto found = inputRegs_.find(key);
        if (found != inputRegs_.end()) {
            reg = found->second;
        } else {
            // Major version 1 prefers the fixed register for the usage. Failing that, it searches
            // down from 15 past registers claimed by fixed inputs or earlier picks. If none is
            // free, reg ends at -1.
            if (profile_.major == 1) {
                reg = fixedInputRegister(usage, index);
                if (reg < 0) {
                    // no fixed register: the highest one the program leaves free
                    reg = 15;
                    while (reg >= 0 && (fixedInputs_.count(reg) || takenInputs_.count(reg))) --reg;
                }
                takenInputs_.insert(reg);
            } else {
                // Other versions simply number inputs in order of first use.
                reg = nextInput_++;
            }
            inputRegs_[key] = reg;
            if (reg < 0) {
                error(loc, std::string(profile_.name) + ": no input register is left for \"" + semantic + "\"");
            } else {
                Instruction d;
                d.opcode = D3DSIO_DCL;
                // The declaration token carries the usage in its low bits and the usage index
                // above D3DSP_DCL_USAGEINDEX_SHIFT.
                d.dclToken = static_cast<uint32_t>(usage) | (static_cast<uint32_t>(index) << D3DSP_DCL_USAGEINDEX_SHIFT);
                d.dst.type = D3DSPR_INPUT;
                d.dst.index = reg;
                inputDecls_.push_back(d);
                result_->inputs.push_back({usage, index, reg});
            }
        }
    } else {
        bool sm3 = profile_.sm3();
        // In fragment programs both COLOR and COL, and also DIFFUSE and SPECULAR, are limited to
        // indices 0 and 1, with SPECULAR forced to 1. The sm3 profile also accepts fog, position
        // and face. The values 100 and 101 are local markers for position and face, which select
        // misc registers below rather than declaration usages.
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
        // Position and face read the misc registers. Before sm3, colours read v registers and
        // texture coordinates read t registers, numbered by the semantic index. In sm3, inputs are
        // numbered in order of first use.
        if (usage >= 100) {
            type = D3DSPR_MISCTYPE;
            reg = usage == 100 ? D3DSMO_POSITION : D3DSMO_FACE;
        } else if (!sm3) {
            type = usage == D3DDECLUSAGE_COLOR ? D3DSPR_INPUT : D3DSPR_TEXTURE;
            reg = index;
        } else {
            reg = found != inputRegs_.end() ? found->second : nextInput_++;
        }
        // Declarations are made on the first read of a key only. Profiles where pixel1() holds
        // emit none.
        if (found == inputRegs_.end()) {
            inputRegs_[key] = reg;
            if (!profile_.pixel1()) {
                Instruction d;
                d.opcode = D3DSIO_DCL;
                // Only sm3 non-misc inputs get a usage token; other declarations keep the default
                // token.
                if (sm3 && usage < 100)
                    d.dclToken = static_cast<uint32_t>(usage) | (static_cast<uint32_t>(index) << D3DSP_DCL_USAGEINDEX_SHIFT);
                d.dst.type = type;
                d.dst.index = reg;
                // The position declaration covers .xy, the face declaration .x, and all others all
                // four components.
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
        // Face is a single scalar, so every requested component reads .x. A fragment fog input
        // does the same. For example, a float2 read from VFACE gives two components that both read
        // .x.
        c.comp = static_cast<uint8_t>(type == D3DSPR_MISCTYPE && reg == D3DSMO_FACE ? 0 : i);
        if (usage == D3DDECLUSAGE_FOG && !profile_.vertex) c.comp = 0;
        v.push_back(c);
    }
    return v;
}

// Reads a varying into a flat value and fills info. Struct members each use their own semantic.
// Arrays and matrix rows take consecutive semantic indices.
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
    // Without a semantic there is no register to read, so zeros of the type's flat size keep the
    // value's width right.
    if (semantic.empty()) {
        error(loc, "varying \"" + path + "\" has no semantic");
        return konst(0, flatSize(t));
    }
    if (t.isArray() || t.isMatrix()) {
        std::string base;
        int index = 0;
        splitSemantic(semantic, base, index);
        // For example, a float3x4 on TEXCOORD2 reads three rows of four components from TEXCOORD2,
        // TEXCOORD3 and TEXCOORD4. info takes its register from the first part and counts one per
        // part, and only array elements become children.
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
    // A leaf is recorded in the Input set with one register, even when it reads a texture or misc
    // register.
    info.registerSet = RegisterSet::Input;
    info.registerIndex = reg;
    info.registerCount = 1;
    return v;
}

// Resolves an output semantic to register type, index and write mask. It returns false after
// reporting an error. Fog and point size are scalars and write only .x.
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
        // In sm3 vertex programs every accepted semantic instead gets the next o register, in
        // order of calls, along with a declaration naming its usage and index.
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
        // Fragment programs may write COLOR0..3 and, except in profiles where pixel1() holds,
        // DEPTH0. In this branch usage only marks a match.
        if ((base == "COLOR" || base == "COL") && n <= 3) { type = D3DSPR_COLOROUT; index = n; usage = 0; }
        else if ((base == "DEPTH" || base == "DEPR") && n == 0 && !profile_.pixel1()) { type = D3DSPR_DEPTHOUT; index = 0; usage = 0; }
    }
    if (usage < 0) {
        error(loc, std::string(profile_.name) + ": semantic \"" + semantic + "\" cannot be an output of a " +
                       (profile_.vertex ? "vertex" : "fragment") + " program");
        return false;
    }
    // The pair is recorded in every profile, but a repeated pair is an error only outside sm3.
    if (!outputsSeen_.insert({type, index}).second && !profile_.sm3()) {
        error(loc, "semantic \"" + semantic + "\" is written twice");
        return false;
    }
    return true;
}

void ShaderModelWriter::collectOutputs(const Value& v, const Type& t, const std::string& semantic, SourceLoc loc,
                                       const std::string& path, std::vector<ParamInfo>& info, bool isInOut) {
    // Each member takes its flat-size slice of v, starting where the previous member ended. Nested
    // children are kept only for struct members.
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
    // For example, a float4[2] on COLOR0 writes v[0..3] to COLOR0 and v[4..7] to COLOR1. Only one
    // ParamInfo is added for the whole, and it has children only for arrays.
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
    // A scalar register keeps only the first component. Other values are padded to four with 0, 0
    // and then 1 in w, so a float2 (x, y) becomes (x, y, 0, 1).
    if (mask == 1) {
        out.resize(1);
    } else {
        while (out.size() < 4) out.push_back(konst(out.size() == 3 ? 1.0f : 0.0f));
        // vertex texture coordinates keep the program's own width
        if (profile_.vertex && type == D3DSPR_TEXCRDOUT) mask = (1 << v.size()) - 1;
        // sm3 o registers whose semantic starts with "TEX" also keep the program's width, so a
        // float2 gets mask 0x3.
        if (profile_.vertex && type == D3DSPR_OUTPUT && v.size() < 4 && semantic.compare(0, 3, "TEX") == 0)
            mask = (1 << v.size()) - 1;
    }
    // Outputs are only recorded here; writeOutputs emits the moves later.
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

// Emits one mov for each recorded output, in the order the outputs were collected.
void ShaderModelWriter::writeOutputs() {
    for (const Output& o : outputs_) {
        DstOperand d;
        d.type = o.type;
        d.index = o.index;
        d.mask = o.mask;
        Value v = o.value;
        // A depth output recorded with mask 1 is written with the full mask.
        if (o.mask == 1 && o.type == D3DSPR_DEPTHOUT) d.mask = 0xF;
        std::vector<int> pos;
        Value placed;
        // One component is picked for each enabled mask bit. Indices past the end reuse the last
        // component, so a one-component value with mask 0xF repeats it into all four.
        for (int c = 0; c < 4; ++c)
            if (d.mask >> c & 1) {
                pos.push_back(c);
                placed.push_back(v[std::min(static_cast<size_t>(c), v.size() - 1)]);
            }
        // operandAt builds a source whose swizzle puts each picked component at its mask position.
        SrcOperand src = operandAt(placed, pos);
        // The source is plain when it is a virtual temporary with no modifier and the identity
        // swizzle.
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

}}  // namespace vorn::cg

// The shader-model writer's program: parameters placed, the entry lowered, outputs written, code listed.
#include "CgShaderModelWriter.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vorn { namespace cg {

using Value = ShaderArithmetic::Value;

namespace {

const int kWriterError = 1041;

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

// The Direct3D layers of the Cg runtime, written once over a face: a loaded
// program is a shader the device made from the program's shader bytecode, its
// uniforms are the device's shader constants and its samplers the device's
// texture stages. Only the published device interfaces are called, so the same
// code runs on the system's Direct3D and on ours.
//
// Constants are device state shared by every shader of a kind, so a program
// sends all of its values when it is bound after another, and afterwards only
// what changes while it stays bound.
#ifndef VORN_CG_D3D_LAYER_H
#define VORN_CG_D3D_LAYER_H

#include "CgD3DCommon.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorn { namespace cg { namespace d3d {

// Face: the device and texture types, the layer's error codes, and the calls
// that differ between Direct3D 9 and 8 (shader creation, binding, constants).
template <class Face>
class Layer {
public:
    using Device = typename Face::Device;
    using Texture = typename Face::BaseTexture;
    using Shaders = typename Face::Shaders;

    struct Loaded {
        Device* device = nullptr;
        bool vertex = true;
        bool shadowing = true;
        Shaders shaders;
        std::map<const CgParameterRec*, int> units;           // sampler -> texture stage
        std::map<const CgParameterRec*, Texture*> textures;   // shadowed, referenced
        std::map<const CgParameterRec*, unsigned> sent;       // versions on the device
    };

    static Layer& instance() {
        static Layer layer;
        return layer;
    }

    HRESULT lastError = D3D_OK;

    HRESULT fail(HRESULT hr) { return lastError = hr; }
    HRESULT ok() { return lastError = D3D_OK; }

    Device* device() const { return device_; }

    HRESULT setDevice(Device* device) {
        installHooks();
        if (device != device_) unloadAll();
        device_ = device;
        return ok();
    }

    Loaded* loadedOf(CgProgramRec* p) {
        if (!p || !loaded_.count(p)) return nullptr;
        return static_cast<Loaded*>(p->layerState.get());
    }

    // Compiles nothing: the program already holds its bytecode; the face makes
    // the device's shader from it (Direct3D 8 may make it later, per format).
    HRESULT load(CgProgramRec* program, bool shadowing, const typename Face::LoadArgs& args) {
        installHooks();
        if (!liveProgram(program)) {
            raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
            return fail(Face::kInvalidParam);
        }
        if (!Face::profileOk(program->profile)) {
            raiseError(CG_INVALID_PROFILE_ERROR, program->context);
            return fail(Face::kInvalidProfile);
        }
        if (!device_) return fail(Face::kNoDevice);
        if (loadedOf(program)) unload(program);  // loading again starts afresh
        auto d = std::make_shared<Loaded>();
        d->device = device_;
        d->vertex = isVertexProfile(program->profile);
        d->shadowing = shadowing;
        std::string why;
        HRESULT hr = Face::create(device_, *program, d->vertex, args, d->shaders, why);
        if (FAILED(hr)) {
            if (liveContext(program->context))
                program->context->listing =
                    program->fileName + "(0) : error C1051: the device refused the program's shader: " + why + "\n";
            raiseError(CG_PROGRAM_LOAD_ERROR, program->context);
            return fail(hr);
        }
        d->units = samplerStages(program);
        program->layerState = d;
        program->onDestroy = [](CgProgramRec* p) { instance().unload(p); };
        loaded_.insert(program);
        return ok();
    }

    void unload(CgProgramRec* prog) {
        Loaded* d = loadedOf(prog);
        if (!d) return;
        for (auto& t : d->textures)
            if (t.second) t.second->Release();
        Face::release(d->device, d->shaders);
        if (bound_[0] == prog) bound_[0] = nullptr;
        if (bound_[1] == prog) bound_[1] = nullptr;
        loaded_.erase(prog);
        prog->layerState.reset();
    }

    HRESULT bind(CgProgramRec* program) {
        if (!liveProgram(program)) {
            raiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
            return fail(Face::kInvalidParam);
        }
        Loaded* d = loadedOf(program);
        if (!d) {
            raiseError(CG_PROGRAM_NOT_LOADED_ERROR, program->context);
            return fail(Face::kNotLoaded);
        }
        std::string why;
        HRESULT hr = Face::bind(d->device, *program, d->vertex, d->shaders, why);
        if (FAILED(hr)) {
            if (liveContext(program->context) && !why.empty())
                program->context->listing = program->fileName + "(0) : error C1051: " + why + "\n";
            return fail(hr);
        }
        CgProgramRec*& slot = bound_[d->vertex ? 0 : 1];
        if (slot != program) {
            if (slot)
                if (Loaded* before = loadedOf(slot)) before->sent.clear();
            d->sent.clear();  // another program's constants may stand in its registers
            slot = program;
        }
        sync(program);
        // shadowed textures come back with their program
        if (d->shadowing)
            for (auto& t : d->textures) {
                auto u = d->units.find(t.first);
                if (u == d->units.end()) continue;
                d->device->SetTexture(static_cast<DWORD>(Face::deviceStage(d->vertex, u->second)), t.second);
            }
        return ok();
    }

    // The sampler's stage, for the calls that address it on the device.
    HRESULT samplerStage(CGparameter param, Loaded*& d, int& stage) {
        HRESULT hr;
        CgParameterRec* p = uniformParam(param, hr);
        if (!p) return hr;
        if (!p->info->type.isSampler()) return Face::kNotSampler;
        d = p->program ? loadedOf(p->program) : nullptr;
        if (!d) return Face::kNotLoaded;
        auto it = d->units.find(p);
        if (it == d->units.end()) return Face::kNotSampler;
        stage = Face::deviceStage(d->vertex, it->second);
        return D3D_OK;
    }

    HRESULT setTexture(CGparameter param, Texture* texture) {
        Loaded* d = nullptr;
        int stage = 0;
        HRESULT hr = samplerStage(param, d, stage);
        if (FAILED(hr)) return fail(hr);
        if (d->shadowing) {
            Texture*& held = d->textures[param];
            if (texture) texture->AddRef();
            if (held) held->Release();
            held = texture;
        }
        hr = d->device->SetTexture(static_cast<DWORD>(stage), texture);
        return FAILED(hr) ? fail(hr) : ok();
    }

    CgParameterRec* uniformParam(CGparameter param, HRESULT& hr) {
        if (!liveParameter(param)) {
            raiseError(CG_INVALID_PARAM_HANDLE_ERROR);
            hr = Face::kInvalidParam;
            return nullptr;
        }
        if (!param->info->uniform) {
            hr = Face::kNotUniform;
            return nullptr;
        }
        hr = D3D_OK;
        return param;
    }

    HRESULT setUniform(CGparameter param, const void* floats) {
        HRESULT hr;
        CgParameterRec* p = uniformParam(param, hr);
        if (!p) return fail(hr);
        if (!floats) return fail(Face::kNullValue);
        size_t n = valueCount(p);
        if (n == 0) return fail(Face::kInvalidParam);
        cgSetParameterValuefr(p, static_cast<int>(n), static_cast<const float*>(floats));
        return ok();
    }

    HRESULT setUniformMatrix(CGparameter param, const D3DMATRIX* matrix) {
        HRESULT hr;
        CgParameterRec* p = uniformParam(param, hr);
        if (!p) return fail(hr);
        if (!matrix) return fail(Face::kNullValue);
        return setMatrixRows(p, matrix->m) ? ok() : fail(Face::kNotMatrix);
    }

private:
    Layer() = default;

    // Sends what changed since the device last had it; everything after
    // another program held the registers.
    void sync(CgProgramRec* prog) {
        Loaded* d = loadedOf(prog);
        if (!d) return;
        std::vector<CgParameterRec*> leaves;
        for (CgParameterRec* top : prog->top) uniformLeaves(top, leaves);
        for (CgParameterRec* p : leaves) {
            auto it = d->sent.find(p);
            if (it == d->sent.end() || it->second != p->version) send(d, p);
        }
    }

    void send(Loaded* d, const CgParameterRec* p) {
        d->sent[p] = p->version;
        float rows[16];
        int first = 0;
        const int count = constantRows(p, first, rows);
        if (count) Face::setConstants(d->device, d->vertex, first, rows, count);
    }

    bool isBound(CgProgramRec* prog) const { return prog && (bound_[0] == prog || bound_[1] == prog); }

    static void onParameterChanged(CgParameterRec* p) {
        Layer& l = instance();
        if (!p->program || !l.isBound(p->program)) return;
        if (Loaded* d = l.loadedOf(p->program)) l.send(d, p);
    }
    static void onProgramUpdate(CgProgramRec* prog) {
        Layer& l = instance();
        if (l.isBound(prog)) l.sync(prog);
    }
    static int onSamplerUnit(const CgParameterRec* p) {
        Layer& l = instance();
        Loaded* d = p->program ? l.loadedOf(p->program) : nullptr;
        if (!d) return -1;
        auto it = d->units.find(p);
        return it == d->units.end() ? -1 : it->second;
    }

    void installHooks() {
        static const LayerHooks hooks = [] {
            LayerHooks h;
            h.parameterChanged = onParameterChanged;
            h.programUpdate = onProgramUpdate;
            h.samplerUnit = onSamplerUnit;
            return h;
        }();
        addLayer(&hooks);
    }

    void unloadAll() {
        std::set<CgProgramRec*> all = loaded_;
        for (CgProgramRec* p : all) unload(p);
    }

    Device* device_ = nullptr;
    std::set<CgProgramRec*> loaded_;
    CgProgramRec* bound_[2] = {nullptr, nullptr};  // vertex, pixel
};

}}}  // namespace vorn::cg::d3d

#endif

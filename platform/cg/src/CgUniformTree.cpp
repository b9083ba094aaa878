// The uniform parameter tree both writers report, and their bound on its size.
#include "CgUniformTree.h"

namespace vorn { namespace cg {

bool ParameterBound::take(long long n) {
    nodes_ += n;
    if (nodes_ > kMaxParameterNodes) {
        if (!passed_) diag_.error(SourceLoc{0, 1}, code_, "too many uniform parameters");
        passed_ = true;
    }
    return !passed_;
}

ParamInfo uniformTree(const std::string& name, const std::string& path, const std::optional<std::string>& glsl,
                      const Type& t, const std::string& semantic, bool global, bool referenced, const AdmitNode& admit) {
    ParamInfo p;
    if (!admit(name, path, t)) return p;
    p.name = name;
    p.path = path;
    if (glsl) p.glslName = *glsl;
    p.type = t;
    p.semantic = semantic;
    p.uniform = true;
    p.global = global;
    p.referenced = referenced;
    auto below = [&](const std::string& suffix) { return glsl ? std::optional<std::string>(*glsl + suffix) : std::nullopt; };
    if (t.isArray()) {
        for (int i = 0; i < t.arraySize; ++i) {
            std::string ix = "[" + std::to_string(i) + "]";
            p.children.push_back(
                uniformTree(name + ix, path + ix, below(ix), t.element(), std::string(), global, referenced, admit));
        }
    } else if (t.isStruct() && t.st) {
        for (const VarPtr& m : t.st->members)
            p.children.push_back(uniformTree(m->name, path + "." + m->name, below("." + m->glslName), m->type,
                                             m->semantic, global, referenced, admit));
    }
    return p;
}

}}  // namespace vorn::cg

#include "CgD3DCommon.h"


namespace vorn { namespace cg { namespace d3d {

void uniformLeaves(CgParameterRec* p, std::vector<CgParameterRec*>& out) {
    if (!p->info->uniform) return;
    if (p->children.empty()) {
        out.push_back(p);
        return;
    }
    for (CgParameterRec* c : p->children) uniformLeaves(c, out);
}

size_t valueCount(CgParameterRec* p) {
    std::vector<CgParameterRec*> leaves;
    uniformLeaves(p, leaves);
    size_t n = 0;
    for (CgParameterRec* l : leaves) n += l->values.size();
    return n;
}

std::map<const CgParameterRec*, int> samplerStages(CgProgramRec* program) {
    std::map<const CgParameterRec*, int> stages;
    std::vector<CgParameterRec*> leaves;
    for (CgParameterRec* top : program->top) uniformLeaves(top, leaves);
    for (CgParameterRec* p : leaves)
        if (p->info->type.isSampler() && p->info->registerSet == RegisterSet::Sampler && p->info->registerIndex >= 0)
            stages[p] = p->info->registerIndex;
    return stages;
}

int constantRows(const CgParameterRec* p, int& first, float (&rows)[16]) {
    const ParamInfo& info = *p->info;
    if (info.registerSet != RegisterSet::Float || info.registerIndex < 0 || info.registerCount <= 0) return 0;
    const Type& t = info.type;
    const int count = t.isMatrix() ? t.rows : 1;
    const int width = t.isMatrix() ? t.cols : t.size();
    int used = count < info.registerCount ? count : info.registerCount;
    if (used > 4) used = 4;
    for (int r = 0; r < used; ++r)
        for (int c = 0; c < 4; ++c) {
            const size_t at = static_cast<size_t>(r * width + c);
            rows[r * 4 + c] = c < width && at < p->values.size() ? p->values[at] : 0.0f;
        }
    first = info.registerIndex;
    return used;
}

bool setMatrixRows(CgParameterRec* p, const float (&rows)[4][4]) {
    const Type& t = p->info->type;
    if (!t.isMatrix()) return false;
    float v[16];
    int n = 0;
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) v[n++] = rows[r][c];
    cgSetParameterValuefr(p, n, v);
    return true;
}

}}}  // namespace vorn::cg::d3d

// A toon-shaded sphere from two Cg programs, beside the fixed-function shapes.
#include "Demo.h"

#include <string>

namespace {

struct Programs {
    void* vertex = nullptr;
    void* pixel = nullptr;
    void* modelViewProj = nullptr;
    void* modelViewIT = nullptr;
    void* lightDir = nullptr;
    void* baseColor = nullptr;
} toon;

void* Param(Vorn::Engine3D& renderer, void* program, const char* name)
{
    std::string copy = name;
    return renderer.ShaderCreateParam(program, &copy[0]);
}

void Setup(Vorn::Engine3D& renderer, Demo::Context& context)
{
    renderer.ShaderCreateContext();
    std::string vs = context.dataDir + "/toon_vs.cg", ps = context.dataDir + "/toon_ps.cg";
    toon.vertex = renderer.ShaderCreateVSFromFile(&vs[0]);
    toon.pixel = renderer.ShaderCreatePSFromFile(&ps[0]);
    renderer.ShaderLoadProgram(toon.vertex);
    renderer.ShaderLoadProgram(toon.pixel);
    toon.modelViewProj = Param(renderer, toon.vertex, "ModelViewProj");
    toon.modelViewIT = Param(renderer, toon.vertex, "ModelViewIT");
    toon.lightDir = Param(renderer, toon.pixel, "lightDir");
    toon.baseColor = Param(renderer, toon.pixel, "baseColor");
    context.report.push_back(toon.vertex && toon.pixel
                                 ? "cg: toon-shaded sphere from toon_vs.cg and toon_ps.cg"
                                 : "cg: no vertex or pixel profile here, sphere left out");
}

void Draw(Vorn::Engine3D& renderer, Demo::Context&, int)
{
    if (!toon.vertex || !toon.pixel)
        return;
    renderer.PushMatrix();
    renderer.Translatef(-4.6f, 0.2f, 0.5f);
    // State matrices are read when set: after the model transform.
    renderer.ShaderSetStateMatrixParameter(toon.modelViewProj, Vorn::SHADER_MATRIX_MODELVIEW_PROJECTION,
                                           Vorn::SHADER_TRANSFORM_IDENTITY);
    renderer.ShaderSetStateMatrixParameter(toon.modelViewIT, Vorn::SHADER_MATRIX_MODELVIEW,
                                           Vorn::SHADER_TRANSFORM_INVERSE_TRANSPOSE);
    const float light[3] = {0.6f, 0.8f, 0.7f};
    const float violet[4] = {0.7f, 0.4f, 1.0f, 1.0f};
    renderer.ShaderSetParameter3fv(toon.lightDir, light);
    renderer.ShaderSetParameter4fv(toon.baseColor, violet);
    renderer.ShaderBindVS(toon.vertex);
    renderer.ShaderBindPS(toon.pixel);
    renderer.Sphere(0.75f, 32, 24);
    renderer.ShaderUnBindVS();
    renderer.ShaderUnBindPS();
    renderer.PopMatrix();
}

void Teardown(Vorn::Engine3D& renderer, Demo::Context&)
{
    for (void* p : {toon.modelViewProj, toon.modelViewIT, toon.lightDir, toon.baseColor})
        renderer.ShaderDeleteParam(p);
    renderer.ShaderDestroyProgram(toon.vertex);
    renderer.ShaderDestroyProgram(toon.pixel);
    renderer.ShaderDeleteContext();
    toon = Programs();
}

Demo::Register piece({"cg", 25, Setup, Draw, Teardown});

} // namespace

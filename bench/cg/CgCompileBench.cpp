// Compile time of a typical textbook program of about a hundred lines, and of the
// corpus's programs for GLSL and the Direct3D profiles.
#include "CgCompiler.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const kProgram = R"(
#define LIGHTS 3
struct appin {
    float4 position : POSITION;
    float3 normal   : NORMAL;
    float2 uv       : TEXCOORD0;
    float3 tangent  : TANGENT;
};

struct v2f {
    float4 hpos     : POSITION;
    float4 color    : COLOR0;
    float2 uv       : TEXCOORD0;
    float3 lightTS  : TEXCOORD1;
    float3 viewTS   : TEXCOORD2;
    float  fog      : FOG;
};

struct Light {
    float4 position;
    float3 color;
    float  range;
};

uniform Light lights[LIGHTS];
uniform float3 eyePosition;
uniform float4x4 modelViewProj;
uniform float4x4 modelView;
uniform float4x4 modelIT;
uniform float3 ambient;
uniform float fogDensity;

float attenuation(Light l, float3 P)
{
    float d = distance(l.position.xyz, P);
    return saturate(1 - d / l.range);
}

void blinn(float3 N, float3 L, float3 V, float shininess,
           out float diffuse, out float specular)
{
    float3 H = normalize(L + V);
    float4 c = lit(dot(N, L), dot(N, H), shininess);
    diffuse = c.y;
    specular = c.z;
}

float3x3 tangentFrame(float3 N, float3 T)
{
    float3 B = cross(N, T);
    return float3x3(T, B, N);
}

float fogFactor(float z)
{
    return exp2(-fogDensity * z * z * 1.442695);
}

v2f main(appin IN, uniform float shininess, uniform float4 tint)
{
    v2f OUT;
    OUT.hpos = mul(modelViewProj, IN.position);
    float3 P = IN.position.xyz;
    float3 N = normalize(mul((float3x3)modelIT, IN.normal));
    float3 T = normalize(mul((float3x3)modelIT, IN.tangent));
    float3 V = normalize(eyePosition - P);
    float3x3 tbn = tangentFrame(N, T);

    float3 total = ambient;
    for (int i = 0; i < LIGHTS; i++) {
        float3 L = normalize(lights[i].position.xyz - P * lights[i].position.w);
        float diffuse, specular;
        blinn(N, L, V, shininess, diffuse, specular);
        float att = lights[i].position.w > 0 ? attenuation(lights[i], P) : 1;
        total += lights[i].color * (diffuse + specular) * att;
        if (i == 0) OUT.lightTS = mul(tbn, L);
    }

    OUT.viewTS = mul(tbn, V);
    OUT.color = float4(total, 1) * tint;
    OUT.uv = IN.uv;
    float4 eye = mul(modelView, IN.position);
    OUT.fog = fogFactor(length(eye.xyz));
    return OUT;
}
)";

void CompileTextbookVertexProgram(benchmark::State& state) {
    vorn::cg::CompileOptions options;
    options.stage = vorn::cg::Stage::Vertex;
    for (auto _ : state) {
        vorn::cg::CompileResult r = vorn::cg::compileCg(kProgram, "bench.cg", options);
        if (!r.ok) state.SkipWithError(r.listing.c_str());
        benchmark::DoNotOptimize(r.glsl.data());
    }
}
BENCHMARK(CompileTextbookVertexProgram);

// The corpus's programs for the GLSL target and each Direct3D profile of their stage.
std::string readCorpus(const std::string& name) {
    std::ifstream f(std::string(VORN_CG_CORPUS) + "/" + name);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void CompileCorpusProgram(benchmark::State& state, const char* file, vorn::cg::Target target) {
    std::string source = readCorpus(file);
    vorn::cg::CompileOptions options;
    options.stage = source.find("// profile: glslf") == 0 ? vorn::cg::Stage::Fragment : vorn::cg::Stage::Vertex;
    options.target = target;
    for (auto _ : state) {
        vorn::cg::CompileResult r = vorn::cg::compileCg(source, file, options);
        if (!r.ok) {
            state.SkipWithError(r.listing.c_str());
            break;
        }
        benchmark::DoNotOptimize(r.bytecode.data());
        benchmark::DoNotOptimize(r.glsl.data());
    }
}

using vorn::cg::Target;
BENCHMARK_CAPTURE(CompileCorpusProgram, vp_diffuse_glsl, "vp_diffuse.cg", Target::Glsl);
BENCHMARK_CAPTURE(CompileCorpusProgram, vp_diffuse_vs_1_1, "vp_diffuse.cg", Target::VS_1_1);
BENCHMARK_CAPTURE(CompileCorpusProgram, vp_diffuse_vs_2_0, "vp_diffuse.cg", Target::VS_2_0);
BENCHMARK_CAPTURE(CompileCorpusProgram, vp_diffuse_vs_3_0, "vp_diffuse.cg", Target::VS_3_0);
BENCHMARK_CAPTURE(CompileCorpusProgram, vp_skinning_glsl, "vp_skinning.cg", Target::Glsl);
BENCHMARK_CAPTURE(CompileCorpusProgram, vp_skinning_vs_2_0, "vp_skinning.cg", Target::VS_2_0);
BENCHMARK_CAPTURE(CompileCorpusProgram, vp_skinning_vs_3_0, "vp_skinning.cg", Target::VS_3_0);
BENCHMARK_CAPTURE(CompileCorpusProgram, fp_toon_glsl, "fp_toon.cg", Target::Glsl);
BENCHMARK_CAPTURE(CompileCorpusProgram, fp_toon_ps_2_0, "fp_toon.cg", Target::PS_2_0);
BENCHMARK_CAPTURE(CompileCorpusProgram, fp_toon_ps_3_0, "fp_toon.cg", Target::PS_3_0);
BENCHMARK_CAPTURE(CompileCorpusProgram, fp_texture_modulate_ps_1_1, "fp_texture_modulate.cg", Target::PS_1_1);
BENCHMARK_CAPTURE(CompileCorpusProgram, fp_intrinsics_glsl, "fp_intrinsics.cg", Target::Glsl);
BENCHMARK_CAPTURE(CompileCorpusProgram, fp_intrinsics_ps_3_0, "fp_intrinsics.cg", Target::PS_3_0);

void CompileTextbookVertexProgramForDirect3D(benchmark::State& state) {
    vorn::cg::CompileOptions options;
    options.stage = vorn::cg::Stage::Vertex;
    options.target = Target::VS_2_0;
    for (auto _ : state) {
        vorn::cg::CompileResult r = vorn::cg::compileCg(kProgram, "bench.cg", options);
        if (!r.ok) {
            state.SkipWithError(r.listing.c_str());
            break;
        }
        benchmark::DoNotOptimize(r.bytecode.data());
    }
}
BENCHMARK(CompileTextbookVertexProgramForDirect3D);

}  // namespace

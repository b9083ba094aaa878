// Compile time of a typical textbook program of about a hundred lines and of
// each corpus program, for GLSL and the Direct3D profiles of its stage.
#include "CgCompiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// One compile per iteration; the registrar below has already seen it succeed.
void Compile(benchmark::State& state, const std::string& source, const std::string& file,
             vorn::cg::CompileOptions options) {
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

std::string readFile(const std::filesystem::path& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// "cg.compile.<program>:<profile>" for the textbook program and every corpus
// program, for GLSL and each Direct3D profile of its stage that takes it; a
// profile that refuses a program gets no benchmark (report.py leaves its cell
// empty).
struct Registrar {
    Registrar() {
        using vorn::cg::Stage;
        using vorn::cg::Target;
        const std::vector<std::pair<const char*, Target>> vertex = {
            {"glsl", Target::Glsl}, {"vs_1_1", Target::VS_1_1}, {"vs_2_0", Target::VS_2_0}, {"vs_3_0", Target::VS_3_0}};
        const std::vector<std::pair<const char*, Target>> pixel = {
            {"glsl", Target::Glsl}, {"ps_1_3", Target::PS_1_3}, {"ps_2_0", Target::PS_2_0}, {"ps_3_0", Target::PS_3_0}};
        std::vector<std::pair<std::string, std::string>> programs = {{"textbook", kProgram}};
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(VORN_CG_CORPUS))
            if (entry.path().extension() == ".cg") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) programs.emplace_back(f.stem().string(), readFile(f));
        for (const auto& [name, source] : programs) {
            const bool fragment = name.rfind("fp_", 0) == 0;
            for (const auto& [profile, target] : fragment ? pixel : vertex) {
                vorn::cg::CompileOptions options;
                options.stage = fragment ? Stage::Fragment : Stage::Vertex;
                options.target = target;
                const std::string file = name + ".cg";
                if (!vorn::cg::compileCg(source, file, options).ok) continue;
                benchmark::RegisterBenchmark(("cg.compile." + name + ":" + profile).c_str(), Compile, source,
                                             file, options)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
} registrar;

}  // namespace

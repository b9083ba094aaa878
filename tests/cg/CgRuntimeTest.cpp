// The core API: contexts, programs, parameters, values, errors, handle checks.
#include <Cg/cg.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kProgram = R"(
struct Material { float4 diffuse; float shininess; };
Material material;
float4 bones[3];
float4x4 world;
float4 main(float4 p : POSITION, float3 n : NORMAL, uniform float4x4 ModelViewProj,
            out float4 color : COLOR0) : POSITION
{
    color = material.diffuse * material.shininess + bones[2] + world[0] * n.x;
    return mul(ModelViewProj, p);
})";

class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        cgGetError();
        ctx_ = cgCreateContext();
        ASSERT_TRUE(cgIsContext(ctx_));
    }
    void TearDown() override {
        if (cgIsContext(ctx_)) cgDestroyContext(ctx_);
    }
    CGcontext ctx_ = nullptr;
};

TEST_F(Runtime, ProgramFromSourceCompilesToGlsl) {
    CGprogram prog = cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr);
    ASSERT_NE(prog, nullptr) << cgGetLastListing(ctx_);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_TRUE(cgIsProgram(prog));
    EXPECT_TRUE(cgIsProgramCompiled(prog));
    EXPECT_EQ(cgGetProgramProfile(prog), CG_PROFILE_GLSLV);
    EXPECT_EQ(cgGetProgramContext(prog), ctx_);
    EXPECT_STREQ(cgGetProgramString(prog, CG_PROGRAM_ENTRY), "main");
    EXPECT_STREQ(cgGetProgramString(prog, CG_PROGRAM_SOURCE), kProgram);
    EXPECT_STREQ(cgGetProgramString(prog, CG_PROGRAM_PROFILE), "glslv");
    std::string glsl = cgGetProgramString(prog, CG_COMPILED_PROGRAM);
    EXPECT_EQ(glsl.compare(0, 12, "#version 120"), 0);
    EXPECT_NE(glsl.find("gl_Position"), std::string::npos);
}

TEST_F(Runtime, FileProgramWithNamedEntryAndDefines) {
    std::string path = ::testing::TempDir() + "vorn_cg_runtime_test.cg";
    {
        std::ofstream f(path);
        f << "float4 shade(float4 c : COLOR0) : COLOR { return c * GAIN; }\n";
    }
    const char* args[] = {"-DGAIN=0.5", nullptr};
    CGprogram prog = cgCreateProgramFromFile(ctx_, CG_SOURCE, path.c_str(), CG_PROFILE_GLSLF, "shade", args);
    ASSERT_NE(prog, nullptr) << cgGetLastListing(ctx_);
    EXPECT_NE(std::string(cgGetProgramString(prog, CG_COMPILED_PROGRAM)).find("0.5"), std::string::npos);
    // without the define it does not compile, and the listing names the file
    CGprogram bad = cgCreateProgramFromFile(ctx_, CG_SOURCE, path.c_str(), CG_PROFILE_GLSLF, "shade", nullptr);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    std::string listing = cgGetLastListing(ctx_);
    EXPECT_EQ(listing.compare(0, path.size() + 4, path + "(1) "), 0) << listing;
    EXPECT_NE(listing.find("undefined variable \"GAIN\""), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(Runtime, IncludesAreReadBesideTheProgramFile) {
    std::string dir = ::testing::TempDir() + "vorn_cg_include_test";
    std::string lib = dir + "/lib";
    std::error_code made;
    std::filesystem::create_directories(lib, made);
    ASSERT_FALSE(made) << made.message();
    {
        std::ofstream f(dir + "/main.cg");
        f << "#include \"lib/common.cgh\"\nfloat4 main(float4 c : COLOR0) : COLOR { return halve(c); }\n";
        std::ofstream g(lib + "/common.cgh");
        g << "#include \"more.cgh\"\nfloat4 halve(float4 v) { return v * HALF; }\n";
        std::ofstream h(lib + "/more.cgh");
        h << "#define HALF 0.5\n";
    }
    CGprogram prog = cgCreateProgramFromFile(ctx_, CG_SOURCE, (dir + "/main.cg").c_str(), CG_PROFILE_GLSLF, nullptr,
                                             nullptr);
    ASSERT_NE(prog, nullptr) << cgGetLastListing(ctx_);
    EXPECT_NE(std::string(cgGetProgramString(prog, CG_COMPILED_PROGRAM)).find("0.5"), std::string::npos);
    // an error inside an included file names that file
    {
        std::ofstream h(lib + "/more.cgh");
        h << "#define HALF 0.5\nfloat broken( {\n";
    }
    EXPECT_EQ(cgCreateProgramFromFile(ctx_, CG_SOURCE, (dir + "/main.cg").c_str(), CG_PROFILE_GLSLF, nullptr, nullptr),
              nullptr);
    std::string listing = cgGetLastListing(ctx_);
    EXPECT_NE(listing.find("lib/more.cgh(2) : error"), std::string::npos) << listing;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(Runtime, FailedCompileGivesNullErrorAndListing) {
    CGprogram prog = cgCreateProgram(ctx_, CG_SOURCE, "float4 main() : COLOR {\n return 1\n}", CG_PROFILE_GLSLF,
                                     nullptr, nullptr);
    EXPECT_EQ(prog, nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "cgGetError clears the error";
    ASSERT_NE(cgGetLastListing(ctx_), nullptr);
    EXPECT_NE(std::string(cgGetLastListing(ctx_)).find("(3) : error C0000: syntax error"), std::string::npos)
        << cgGetLastListing(ctx_);
    EXPECT_STREQ(cgGetErrorString(CG_COMPILER_ERROR), "The compile returned an error.");
}

TEST_F(Runtime, MissingFileAndBadArguments) {
    EXPECT_EQ(cgCreateProgramFromFile(ctx_, CG_SOURCE, "/nonexistent/x.cg", CG_PROFILE_GLSLV, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(cgGetError(), CG_FILE_READ_ERROR);
    EXPECT_EQ(cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_UNKNOWN, nullptr, nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR);
    EXPECT_EQ(cgCreateProgram(ctx_, CG_OBJECT, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
    EXPECT_EQ(cgCreateProgram(ctx_, CG_SOURCE, nullptr, CG_PROFILE_GLSLV, nullptr, nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_POINTER_ERROR);
    EXPECT_EQ(cgCreateProgram(nullptr, CG_SOURCE, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
}

TEST_F(Runtime, NamedParametersByPath) {
    CGprogram prog = cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr);
    ASSERT_NE(prog, nullptr) << cgGetLastListing(ctx_);
    struct Case {
        const char* name;
        CGtype type;
        CGenum variability;
        const char* glsl;
    } cases[] = {
        {"ModelViewProj", CG_FLOAT4x4, CG_UNIFORM, "vs_ModelViewProj"},
        {"material", CG_STRUCT, CG_UNIFORM, "vs_material"},
        {"material.diffuse", CG_FLOAT4, CG_UNIFORM, "vs_material.diffuse"},
        {"material.shininess", CG_FLOAT, CG_UNIFORM, "vs_material.shininess"},
        {"bones", CG_ARRAY, CG_UNIFORM, "vs_bones"},
        {"bones[2]", CG_FLOAT4, CG_UNIFORM, "vs_bones[2]"},
        {"world", CG_FLOAT4x4, CG_UNIFORM, "vs_world"},
        {"p", CG_FLOAT4, CG_VARYING, "gl_Vertex"},
        {"n", CG_FLOAT3, CG_VARYING, "gl_Normal"},
        {"color", CG_FLOAT4, CG_VARYING, "gl_FrontColor"},
    };
    for (const Case& c : cases) {
        CGparameter p = cgGetNamedParameter(prog, c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_TRUE(cgIsParameter(p));
        EXPECT_STREQ(cgGetParameterName(p), c.name);
        EXPECT_EQ(cgGetParameterType(p), c.type) << c.name;
        EXPECT_EQ(cgGetParameterVariability(p), c.variability) << c.name;
        EXPECT_STREQ(cgGetParameterGlslName(p), c.glsl) << c.name;
        EXPECT_EQ(cgGetParameterProgram(p), prog);
    }
    for (const char* missing : {"nothing", "bones[3]", "material.specular", "bone", "materia", ""})
        EXPECT_EQ(cgGetNamedParameter(prog, missing), nullptr) << missing;
    EXPECT_STREQ(cgGetParameterSemantic(cgGetNamedParameter(prog, "n")), "NORMAL");
    EXPECT_EQ(cgGetParameterDirection(cgGetNamedParameter(prog, "color")), CG_OUT);
    EXPECT_EQ(cgGetParameterDirection(cgGetNamedParameter(prog, "p")), CG_IN);
    CGparameter bones = cgGetNamedParameter(prog, "bones");
    EXPECT_EQ(cgGetArraySize(bones, 0), 3);
    EXPECT_EQ(cgGetArrayType(bones), CG_FLOAT4);
    EXPECT_EQ(cgGetArrayParameter(bones, 1), cgGetNamedParameter(prog, "bones[1]"));
    EXPECT_EQ(cgGetArrayParameter(bones, 3), nullptr);
    EXPECT_EQ(cgGetError(), CG_OUT_OF_ARRAY_BOUNDS_ERROR);
    CGparameter mat = cgGetNamedParameter(prog, "material");
    EXPECT_EQ(cgGetFirstStructParameter(mat), cgGetNamedParameter(prog, "material.diffuse"));
    EXPECT_EQ(cgGetNamedStructParameter(mat, "shininess"), cgGetNamedParameter(prog, "material.shininess"));
    EXPECT_EQ(cgGetParameterClass(mat), CG_PARAMETERCLASS_STRUCT);
    EXPECT_EQ(cgGetParameterClass(bones), CG_PARAMETERCLASS_ARRAY);
    EXPECT_EQ(cgGetParameterRows(cgGetNamedParameter(prog, "world")), 4);
    EXPECT_EQ(cgGetParameterColumns(cgGetNamedParameter(prog, "bones[0]")), 4);
}

TEST_F(Runtime, ParameterIteration) {
    CGprogram prog = cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr);
    ASSERT_NE(prog, nullptr);
    std::string all, globals, leaves;
    for (CGparameter p = cgGetFirstParameter(prog, CG_PROGRAM); p; p = cgGetNextParameter(p))
        all += std::string(cgGetParameterName(p)) + " ";
    for (CGparameter p = cgGetFirstParameter(prog, CG_GLOBAL); p; p = cgGetNextParameter(p))
        globals += std::string(cgGetParameterName(p)) + " ";
    for (CGparameter p = cgGetFirstLeafParameter(prog, CG_GLOBAL); p; p = cgGetNextLeafParameter(p))
        leaves += std::string(cgGetParameterName(p)) + " ";
    EXPECT_EQ(all, "p n ModelViewProj color material bones world ");
    EXPECT_EQ(globals, "material bones world ");
    EXPECT_EQ(leaves, "material.diffuse material.shininess bones[0] bones[1] bones[2] world ");
}

TEST_F(Runtime, ValuesAreShadowed) {
    CGprogram prog = cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr);
    ASSERT_NE(prog, nullptr);
    CGparameter diffuse = cgGetNamedParameter(prog, "material.diffuse");
    float v[4] = {0, 0, 0, 0};
    cgSetParameter4f(diffuse, 1, 2, 3, 4);
    EXPECT_EQ(cgGetParameterValuefr(diffuse, 4, v), 4);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 4);
    const float two[2] = {9, 8};
    cgSetParameter2fv(diffuse, two);  // only the first two change
    cgGetParameterValuefr(diffuse, 4, v);
    EXPECT_EQ(v[0], 9);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(v[2], 3);
    CGparameter world = cgGetNamedParameter(prog, "world");
    float rows[16], back[16];
    for (int i = 0; i < 16; ++i) rows[i] = static_cast<float>(i);
    cgSetMatrixParameterfr(world, rows);
    cgGetParameterValuefr(world, 16, back);
    EXPECT_EQ(back[1], 1);  // row 0, column 1
    float cols[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) cols[c * 4 + r] = static_cast<float>(r * 4 + c);
    cgSetMatrixParameterfc(world, cols);
    cgGetParameterValuefr(world, 16, back);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], static_cast<float>(i));
    cgSetMatrixParameterfr(diffuse, rows);
    EXPECT_EQ(cgGetError(), CG_NOT_MATRIX_PARAM_ERROR);
    cgSetParameter1f(cgGetNamedParameter(prog, "material"), 1);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR);
}

TEST_F(Runtime, StaleAndForeignHandlesAreRefused) {
    CGprogram prog = cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr);
    ASSERT_NE(prog, nullptr);
    CGparameter p = cgGetNamedParameter(prog, "world");
    cgDestroyProgram(prog);
    EXPECT_FALSE(cgIsProgram(prog));
    EXPECT_FALSE(cgIsParameter(p));
    EXPECT_EQ(cgGetParameterName(p), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR);
    cgSetParameter1f(p, 1);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR);
    EXPECT_EQ(cgGetNamedParameter(prog, "world"), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    cgDestroyProgram(prog);  // twice: refused, not a double free
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    int local = 0;
    EXPECT_FALSE(cgIsProgram(reinterpret_cast<CGprogram>(&local)));
    EXPECT_FALSE(cgIsContext(reinterpret_cast<CGcontext>(&local)));
    EXPECT_EQ(cgGetNamedParameter(nullptr, "x"), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
}

TEST_F(Runtime, DestroyingTheContextDestroysItsPrograms) {
    CGprogram a = cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_GLSLV, nullptr, nullptr);
    CGprogram b = cgCreateProgram(ctx_, CG_SOURCE, kProgram, CG_PROFILE_VS_2_0, nullptr, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(cgGetFirstProgram(ctx_), a);
    EXPECT_EQ(cgGetNextProgram(a), b);
    EXPECT_EQ(cgGetNextProgram(b), nullptr);
    // a Direct3D profile's compiled program is its shader assembly
    EXPECT_NE(std::string(cgGetProgramString(b, CG_COMPILED_PROGRAM)).find("\nvs_2_0\n"), std::string::npos)
        << cgGetProgramString(b, CG_COMPILED_PROGRAM);
    EXPECT_NE(std::string(cgGetProgramString(b, CG_COMPILED_PROGRAM)).find("oPos"), std::string::npos);
    EXPECT_NE(std::string(cgGetProgramString(a, CG_COMPILED_PROGRAM)).find("#version"), std::string::npos);
    cgDestroyContext(ctx_);
    EXPECT_FALSE(cgIsContext(ctx_));
    EXPECT_FALSE(cgIsProgram(a));
    EXPECT_FALSE(cgIsProgram(b));
}

TEST_F(Runtime, ErrorCallbackSeesEachError) {
    static int calls = 0;
    calls = 0;
    cgSetErrorCallback([] { ++calls; });
    EXPECT_NE(cgGetErrorCallback(), nullptr);
    cgGetNamedParameter(nullptr, "x");
    cgCreateProgram(ctx_, CG_SOURCE, "garbage", CG_PROFILE_GLSLF, nullptr, nullptr);
    cgSetErrorCallback(nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
}

TEST(RuntimeNames, ProfilesAndTypesByName) {
    EXPECT_EQ(CG_SOURCE, 4112);
    EXPECT_EQ(CG_PROFILE_UNKNOWN, 6145);
    EXPECT_EQ(CG_TRUE, 1);
    EXPECT_EQ(CG_FALSE, 0);
    for (CGprofile p : {CG_PROFILE_GLSLV, CG_PROFILE_GLSLF, CG_PROFILE_ARBVP1, CG_PROFILE_VS_2_0, CG_PROFILE_PS_2_0})
        EXPECT_EQ(cgGetProfile(cgGetProfileString(p)), p);
    EXPECT_EQ(cgGetProfile("nonsense"), CG_PROFILE_UNKNOWN);
    for (CGtype t : {CG_FLOAT, CG_FLOAT3, CG_FLOAT4x4, CG_HALF2x3, CG_INT4, CG_BOOL, CG_SAMPLER2D, CG_STRUCT})
        EXPECT_EQ(cgGetType(cgGetTypeString(t)), t) << cgGetTypeString(t);
    EXPECT_STREQ(cgGetTypeString(CG_FLOAT3x4), "float3x4");
}

}  // namespace

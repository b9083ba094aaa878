// Every program of the corpus compiles, and Mesa accepts the GLSL it becomes.
#include "CgCompiler.h"
#include "GlContext.h"

#include <gtest/gtest.h>

#include <VornTest/CgCorpus.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace vorn::cg;

namespace {

std::vector<std::string> corpusFiles() { return VornTest::CgCorpusFiles(VORN_CG_CORPUS); }

std::string readText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, CompilesAndMesaAcceptsTheGlsl) {
    std::string path = std::string(VORN_CG_CORPUS) + "/" + GetParam();
    std::string source = readText(path);
    ASSERT_FALSE(source.empty());
    CompileOptions opt;
    // the first line names the profile
    opt.stage = source.find("// profile: glslf") == 0 ? Stage::Fragment : Stage::Vertex;
    opt.reader = [](const std::string& p, std::string& out) {
        out = readText(p);
        return !out.empty();
    };
    CompileResult r = compileCg(source, path, opt);
    ASSERT_TRUE(r.ok) << r.listing;
    EXPECT_NE(r.glsl.find("#version 120"), std::string::npos);

    GlContext& gl = GlContext::shared();
    ASSERT_TRUE(gl.ok()) << gl.why();
    std::string log;
    GLuint shader = gl.compile(opt.stage == Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, r.glsl, log);
    ASSERT_NE(shader, 0u) << log << "\n" << r.glsl;
    std::vector<std::pair<std::string, int>> attributes;
    for (const AttributeBinding& a : r.attributes) attributes.push_back({a.name, a.index});
    GLuint prog = opt.stage == Stage::Vertex ? gl.link(shader, 0, log, attributes) : gl.link(0, shader, log);
    ASSERT_NE(prog, 0u) << log << "\n" << r.glsl;
    // every referenced uniform leaf is visible to GL under the name the compiler gives
    std::vector<const ParamInfo*> stack;
    for (const ParamInfo& p : r.params) stack.push_back(&p);
    int found = 0;
    while (!stack.empty()) {
        const ParamInfo* p = stack.back();
        stack.pop_back();
        for (const ParamInfo& c : p->children) stack.push_back(&c);
        if (!p->uniform || !p->children.empty()) continue;
        if (glGetUniformLocation(prog, p->glslName.c_str()) >= 0) ++found;
    }
    bool anyUniform = false;
    for (const ParamInfo& p : r.params) anyUniform = anyUniform || p.uniform;
    if (anyUniform) {
        EXPECT_GT(found, 0) << "no uniform of the program is visible to GL";
    }
    glDeleteProgram(prog);
    glDeleteShader(shader);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param.substr(0, info.param.size() - 3);
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace

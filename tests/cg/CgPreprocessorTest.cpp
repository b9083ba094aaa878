// The preprocessor on its own: what token text comes out.
#include "CgPreprocessor.h"

#include <gtest/gtest.h>

#include <map>

using namespace vorn::cg;

namespace {

struct PpResult {
    std::string text;
    std::string listing;
    std::vector<Token> tokens;
};

PpResult preprocess(const std::string& src, const std::map<std::string, std::string>& files = {}) {
    Diagnostics diag;
    Preprocessor pp(diag, [&](const std::string& path, std::string& out) {
        auto it = files.find(path);
        if (it == files.end()) return false;
        out = it->second;
        return true;
    });
    PpResult r;
    r.tokens = pp.run(src, "main.cg");
    for (const Token& t : r.tokens) {
        if (t.kind == Tok::End) break;
        if (!r.text.empty()) r.text += ' ';
        r.text += t.kind == Tok::String ? "\"" + t.text + "\"" : t.text;
    }
    r.listing = diag.listing();
    return r;
}

TEST(Preprocessor, MacroExpansionTable) {
    struct Case {
        const char* src;
        const char* out;
    } cases[] = {
        {"#define N 4\nN + N", "4 + 4"},
        {"#define SQ(x) ((x)*(x))\nSQ(a+1)", "( ( a + 1 ) * ( a + 1 ) )"},
        {"#define MAX(a,b) ((a)>(b)?(a):(b))\nMAX(MAX(1,2),3)",
         "( ( ( ( 1 ) > ( 2 ) ? ( 1 ) : ( 2 ) ) ) > ( 3 ) ? ( ( ( 1 ) > ( 2 ) ? ( 1 ) : ( 2 ) ) ) : ( 3 ) )"},
        {"#define CAT(a,b) a##b\nCAT(float,4) CAT(x,1)", "float4 x1"},
        {"#define STR(x) #x\nSTR(a + b)", "\"a + b\""},
        {"#define F(x) x\nF((1, 2))", "( 1 , 2 )"},
        {"#define F(x) [x]\nF()", "[ ]"},
        {"#define F(x) x\nF", "F"},  // a function-like name alone is left alone
        {"#define A B\n#define B A\nA B", "A B"},  // mutual recursion stops
        {"#define SELF SELF + 1\nSELF", "SELF + 1"},
        {"#define V(...) f(__VA_ARGS__)\nV(1, 2, 3)", "f ( 1 , 2 , 3 )"},
        {"#define G(x, ...) x __VA_ARGS__\nG(1)", "1"},
        {"#define LONG 1 + \\\n 2\nLONG", "1 + 2"},
        {"#define X 1\n#undef X\nX", "X"},
        {"#define EMPTY\na EMPTY b", "a b"},
        {"#define CALL(f, x) f(x)\n#define DOUBLE(y) (2*y)\nCALL(DOUBLE, 3)", "( 2 * 3 )"},
    };
    for (const Case& c : cases) {
        PpResult r = preprocess(c.src);
        EXPECT_EQ(r.text, c.out) << c.src;
        EXPECT_TRUE(r.listing.empty()) << c.src << "\n" << r.listing;
    }
}

TEST(Preprocessor, ConditionalsTable) {
    struct Case {
        const char* src;
        const char* out;
    } cases[] = {
        {"#if 1\na\n#else\nb\n#endif", "a"},
        {"#if 0\na\n#elif 2 > 1\nb\n#else\nc\n#endif", "b"},
        {"#if 0\na\n#elif 0\nb\n#else\nc\n#endif", "c"},
        {"#define X\n#ifdef X\na\n#endif\n#ifndef X\nb\n#endif", "a"},
        {"#if defined(Y) || defined X\na\n#else\nb\n#endif", "b"},
        {"#define V 3\n#if V * 2 == 6 && !(V < 2) && (V << 1) == 6 && -V < 0\nok\n#endif", "ok"},
        {"#if UNDEFINED_NAME\na\n#else\nb\n#endif", "b"},
        {"#if 1 ? 0 : 1\na\n#else\nb\n#endif", "b"},
        {"#if 0\n#if 1\na\n#endif\n#else\nb\n#endif", "b"},        // nested in a dead branch
        {"#if 0\n#bogus directive\n#error no\n#endif\nc", "c"},  // dead directives are skipped
        {"#if 1\n#if 0\na\n#elif 1\nb\n#endif\n#endif", "b"},
    };
    for (const Case& c : cases) {
        PpResult r = preprocess(c.src);
        EXPECT_EQ(r.text, c.out) << c.src;
        EXPECT_TRUE(r.listing.empty()) << c.src << "\n" << r.listing;
    }
}

TEST(Preprocessor, IncludeIsRelativeToTheIncludingFile) {
    std::map<std::string, std::string> files = {
        {"lib/a.cgh", "#include \"b.cgh\"\nA"},
        {"lib/b.cgh", "#define FROM_B 7\nB"},
    };
    Diagnostics diag;
    Preprocessor pp(diag, [&](const std::string& path, std::string& out) {
        auto it = files.find(path);
        if (it == files.end()) return false;
        out = it->second;
        return true;
    });
    std::vector<Token> toks = pp.run("#include \"lib/a.cgh\"\nFROM_B main", "main.cg");
    std::string text;
    for (const Token& t : toks)
        if (t.kind != Tok::End) text += t.text + " ";
    EXPECT_EQ(text, "B A 7 main ");
    EXPECT_TRUE(diag.listing().empty()) << diag.listing();
    ASSERT_GE(toks.size(), 2u);
    EXPECT_EQ(diag.files[static_cast<size_t>(toks[0].loc.file)], "lib/b.cgh");
    EXPECT_EQ(toks[0].loc.line, 2);
}

TEST(Preprocessor, PragmaOnceAndIncludeGuards) {
    PpResult r = preprocess("#include \"a.cgh\"\n#include \"a.cgh\"\n#include \"g.cgh\"\n#include \"g.cgh\"\n",
                            {{"a.cgh", "#pragma once\nA\n"}, {"g.cgh", "#ifndef G\n#define G\nG1\n#endif\n"}});
    EXPECT_EQ(r.text, "A G1");
    EXPECT_TRUE(r.listing.empty()) << r.listing;
}

TEST(Preprocessor, LineAndFileMacros) {
    PpResult r = preprocess("a\n__LINE__\n#line 70 \"x.cg\"\n__LINE__ __FILE__");
    EXPECT_EQ(r.text, "a 2 70 \"x.cg\"");
}

TEST(Preprocessor, RecursiveIncludeStopsWithAnError) {
    PpResult r = preprocess("#include \"self.cg\"\n", {{"self.cg", "#include \"self.cg\"\nx\n"}});
    EXPECT_NE(r.listing.find("nested too deeply"), std::string::npos) << r.listing;
}

TEST(Preprocessor, LineDirectiveRenumbersAndRenames) {
    PpResult r = preprocess("a\n#line 40 \"other.cg\"\nb\nc");
    ASSERT_GE(r.tokens.size(), 3u);
    EXPECT_EQ(r.tokens[0].loc.line, 1);
    EXPECT_EQ(r.tokens[1].loc.line, 40);
    EXPECT_EQ(r.tokens[2].loc.line, 41);
    EXPECT_NE(r.tokens[1].loc.file, r.tokens[0].loc.file);
}

TEST(Preprocessor, MacroTokensTakeTheLineOfTheirUse) {
    PpResult r = preprocess("#define T \\\n  x\n\n\nT");
    ASSERT_GE(r.tokens.size(), 1u);
    EXPECT_EQ(r.tokens[0].text, "x");
    EXPECT_EQ(r.tokens[0].loc.line, 5);
}

TEST(Preprocessor, CommandLineDefines) {
    Diagnostics diag;
    Preprocessor pp(diag, nullptr);
    pp.define("QUALITY=3");
    pp.define("FAST");
    std::vector<Token> t = pp.run("QUALITY FAST", "x.cg");
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].text, "3");
    EXPECT_EQ(t[1].text, "1");
}

}  // namespace

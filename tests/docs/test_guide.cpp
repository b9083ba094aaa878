// Every code block of the guide names the file it was copied from, on the
// line before it; the block must still be a run of that file's lines, so that
// what a reader copies compiles as it stands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Lines without their indentation: a snippet drops the indentation of the
// function it came from.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(Trimmed(line));
    return lines;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Snippet {
    std::string source;  // the file it names, from the top of the tree
    std::vector<std::string> lines;
    size_t at = 0;  // its line in the guide
};

// The fenced C++ blocks of a Markdown text, each with the file named by the
// `<!-- from: path -->` line before it (empty when there is none).
std::vector<Snippet> Snippets(const std::string& markdown) {
    const std::vector<std::string> lines = Lines(markdown);
    std::vector<Snippet> snippets;
    const std::string marker = "<!-- from: ";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "```cpp") continue;
        Snippet s;
        s.at = i + 1;
        if (i > 0 && lines[i - 1].rfind(marker, 0) == 0) {
            const std::string& m = lines[i - 1];
            s.source = Trimmed(m.substr(marker.size(), m.find("-->") - marker.size()));
        }
        for (++i; i < lines.size() && lines[i] != "```"; ++i) s.lines.push_back(lines[i]);
        snippets.push_back(s);
    }
    return snippets;
}

bool Contains(const std::vector<std::string>& file, const std::vector<std::string>& run) {
    if (run.empty()) return false;
    for (size_t start = 0; start + run.size() <= file.size(); ++start) {
        size_t k = 0;
        while (k < run.size() && file[start + k] == run[k]) ++k;
        if (k == run.size()) return true;
    }
    return false;
}

TEST(Guide, EverySnippetIsCopiedFromTheFileItNames) {
    const std::string guide = Read(VORN_SOURCE_DIR "/docs/guide.md");
    ASSERT_FALSE(guide.empty()) << "docs/guide.md cannot be read";
    const std::vector<Snippet> snippets = Snippets(guide);
    ASSERT_GE(snippets.size(), 10u) << "the guide's snippets were not found";
    for (const Snippet& s : snippets) {
        SCOPED_TRACE("the snippet at line " + std::to_string(s.at) + " of docs/guide.md");
        ASSERT_FALSE(s.source.empty()) << "names no file (<!-- from: path --> on the line before)";
        const std::string source = Read(std::string(VORN_SOURCE_DIR "/") + s.source);
        ASSERT_FALSE(source.empty()) << s.source << " cannot be read";
        EXPECT_TRUE(Contains(Lines(source), s.lines)) << "is no longer a run of lines of " << s.source;
    }
}

// The checker itself: a changed line, a reordering or a missing file name is
// caught; indentation is not a change.
TEST(Guide, TheSnippetCheckSeesChanges) {
    const std::vector<std::string> file = Lines("int f() {\n    int a = 1;\n    return a;\n}\n");
    EXPECT_TRUE(Contains(file, Lines("int a = 1;\nreturn a;")));
    EXPECT_FALSE(Contains(file, Lines("int a = 2;\nreturn a;")));
    EXPECT_FALSE(Contains(file, Lines("return a;\nint a = 1;")));
    const std::vector<Snippet> s = Snippets("text\n```cpp\nx;\n```\n<!-- from: a.cpp -->\n```cpp\ny;\n```\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].source, "");
    EXPECT_EQ(s[1].source, "a.cpp");
    EXPECT_EQ(s[1].lines, std::vector<std::string>{"y;"});
}

} // namespace

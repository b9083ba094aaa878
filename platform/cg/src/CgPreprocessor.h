// The C-style preprocessor in front of the Cg parser: macros (object and function
// like, # and ##), conditionals, #include relative to the including file, #line.
#ifndef VORN_CG_PREPROCESSOR_H
#define VORN_CG_PREPROCESSOR_H

#include "CgLexer.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorn { namespace cg {

// Reads an included file; returns false when it cannot.
using FileReader = std::function<bool(const std::string& path, std::string& contents)>;

class Preprocessor {
public:
    Preprocessor(Diagnostics& diag, FileReader reader);

    // "NAME" or "NAME=VALUE", as given by -D.
    void define(const std::string& nameAndValue);

    // Preprocesses one translation unit; the result ends with a Tok::End token.
    std::vector<Token> run(const std::string& source, const std::string& fileName);

private:
    struct Macro {
        bool functionLike = false;
        bool variadic = false;
        std::vector<std::string> params;
        std::vector<Token> body;
    };
    struct Source {
        std::vector<Token> tokens;
        size_t pos = 0;
        std::shared_ptr<std::set<std::string>> ctx;  // macros not to expand again in it
    };
    struct Cond {
        bool active;       // this branch is being emitted
        bool taken;        // some branch of the group was taken
        bool parentActive;
        bool sawElse;
    };

    void processFile(const std::string& text, const std::string& name, int depth);
    void directive(const std::vector<Token>& line, std::vector<Cond>& conds, const std::string& fileName,
                   int depth);
    void doDefine(const std::vector<Token>& line);
    long long evalCondition(const std::vector<Token>& line, size_t from);
    std::vector<Token> expand(const std::vector<Token>& input, const std::set<std::string>& disabled);
    void emit(const Token& t);

    Diagnostics& diag_;
    FileReader reader_;
    std::map<std::string, Macro> macros_;
    std::set<std::string> onceFiles_;  // files that asked for #pragma once
    std::vector<Token> out_;
    size_t expansionBudget_ = 0;
    bool budgetReported_ = false;
    // #line remapping for the file being read
    int lineDelta_ = 0;
    int lineFile_ = -1;
};

}}  // namespace vorn::cg

#endif

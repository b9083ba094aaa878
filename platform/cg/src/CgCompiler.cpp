#include "CgCompiler.h"

#include "CgChecker.h"
#include "CgGlslWriter.h"
#include "CgParser.h"
#include "CgShaderModelWriter.h"

namespace vorn { namespace cg {

CompileResult compileCg(const std::string& source, const std::string& fileName, const CompileOptions& options) {
    CompileResult result;
    Diagnostics diag;
    Preprocessor pp(diag, options.reader);
    pp.define(options.stage == Stage::Vertex ? "VORN_VERTEX_PROGRAM" : "VORN_FRAGMENT_PROGRAM");
    for (const std::string& d : options.defines) pp.define(d);
    std::string name = fileName.empty() ? std::string("(source)") : fileName;
    if (!options.ignoredArgs.empty()) {
        SourceLoc at;
        at.file = diag.addFile(name);
        for (const std::string& a : options.ignoredArgs)
            diag.warning(at, 1, "compiler argument \"" + a + "\" is not supported and was ignored");
    }
    std::vector<Token> tokens = pp.run(source, name);
    TranslationUnit unit;
    if (diag.errorCount() == 0) {
        Parser parser(tokens, diag);
        if (parser.parse(unit)) {
            std::string entryName = options.entry.empty() ? std::string("main") : options.entry;
            for (const TranslationUnit::Skipped& s : unit.skipped)
                if (s.name == entryName)
                    diag.error(s.loc, 1067, "entry function \"" + entryName + "\" is a " + s.kind +
                                                " program; only vertex and fragment programs are supported");
            Checker checker(unit, diag, options.stage);
            FuncDecl* entry = diag.errorCount() ? nullptr : checker.check(entryName);
            if (entry && options.target != Target::Glsl) {
                ShaderModelWriter writer(unit, diag, options);
                result.ok = writer.write(*entry, result);
            } else if (entry) {
                GlslWriter writer(unit, diag, options);
                result.ok = writer.write(*entry, result);
            }
        }
    }
    if (diag.errorCount()) result.ok = false;
    if (!result.ok) {
        result.glsl.clear();
        result.params.clear();
        result.attributes.clear();
        result.bytecode.clear();
        result.assembly.clear();
        result.inputs.clear();
    }
    result.listing = diag.listing();
    return result;
}

}}  // namespace vorn::cg

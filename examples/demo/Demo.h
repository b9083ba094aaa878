// The demo scene is made of pieces, one per feature, each in its own file.
#pragma once
#include <Vorn/Engine3D.h>

#include <string>
#include <vector>

namespace Demo {

struct Context {
    std::string dataDir;   // fonts, textures and programs the demo ships with
    std::string backEnd;   // "OpenGL", ...
    std::vector<std::string> report; // lines printed after the run
};

struct Piece {
    const char* name;
    int order; // pieces are set up and drawn in increasing order
    void (*setup)(Vorn::Engine3D& renderer, Context& context);
    void (*draw)(Vorn::Engine3D& renderer, Context& context, int frame);
    void (*teardown)(Vorn::Engine3D& renderer, Context& context);
};

std::vector<Piece>& Pieces();

struct Register {
    explicit Register(const Piece& piece) { Pieces().push_back(piece); }
};

} // namespace Demo

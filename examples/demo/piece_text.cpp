// Text over the scene from the bitmap font in data/font.png: the back-end's
// name and a line of figures in the top-left corner. Drawn last, without
// depth test, blended by the font's alpha.
#include "Demo.h"

#include <string>

namespace {

// The strip holds codes 32 to 159, one 8 x 16 cell each.
constexpr int kCells = 128;
constexpr int kFirst = 32;

void Setup(Vorn::Engine3D& renderer, Demo::Context& context)
{
    std::string font = context.dataDir + "/font.png";
    renderer.CreateText(&font[0], kCells, kFirst);
    context.report.push_back("text: labels from font.png, " + std::to_string(kCells) +
                             " cells from code " + std::to_string(kFirst));
}

void Draw(Vorn::Engine3D& renderer, Demo::Context& context, int frame)
{
    const std::string title = "Vorn - " + context.backEnd;
    const std::string figures = "frame " + std::to_string(frame + 1) + "   pieces " +
                                std::to_string(Demo::Pieces().size()) + "   " +
                                std::to_string(renderer.GetSizeX()) + " x " +
                                std::to_string(renderer.GetSizeY());
    // Text draws with the states it finds: no depth test, blending, and no
    // culling (the Direct3D sprite's rectangles wind clockwise).
    renderer.Disable(Vorn::STATE_DEPTH_TEST);
    renderer.CullingMode(Vorn::CULL_NONE);
    renderer.Enable(Vorn::STATE_BLEND);
    renderer.BlendingFunc(Vorn::BLEND_SRC_ALPHA, Vorn::BLEND_INV_SRC_ALPHA);
    renderer.Write(title.c_str(), 12, 10);
    // "Vorn - " alone: some of its cells' pixels are ink.
    Demo::ExpectDrawn(context, 12, 10, 12 + 7 * 8, 26, 0.1);
    renderer.Write(figures.c_str(), 12, 30);
    renderer.Disable(Vorn::STATE_BLEND);
    renderer.CullingMode(Vorn::CULL_CW);
    renderer.Enable(Vorn::STATE_DEPTH_TEST);
}

void Teardown(Vorn::Engine3D& renderer, Demo::Context&)
{
    renderer.DeleteText();
}

Demo::Register piece({"text", 1000, Setup, Draw, Teardown, nullptr});

} // namespace

// The conformance scenes: small programs drawn through the renderer interface
// on every back-end of the build, then compared pixel by pixel.
#pragma once
#include <Vorn/Engine3D.h>

#include <ostream>
#include <string>
#include <vector>

namespace Conformance {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Files the scenes load, written by MakeData into a folder.
struct Data {
    std::string folder;
    std::string textures[6]; // BMP, TGA, PPM, DDS, JPEG, PNG
    std::string font;
    std::string vertexProgram, pixelProgram;
    // A vertex program without a colour output, one with it, and a pixel
    // program for the fixed vertex stages.
    std::string uvVertexProgram, colourVertexProgram, texturePixelProgram;
};
bool MakeData(const std::string& folder, Data& data);

enum class Verdict {
    Same,              // every back-end must give the same picture
    DifferentByDesign, // the figure is reported, not asserted
    // The same picture on our Direct3D; the call sequence is outside what
    // Direct3D defines, so on a system's device the figure is only reported.
    SameOnOurDirect3D
};

struct Scene {
    const char* name;
    const char* covers;
    Verdict verdict;
    const char* reason; // why the back-ends differ (DifferentByDesign only)
    // Draws two frames (Create is done, Delete is not); the second is compared.
    void (*draw)(Vorn::Engine3D& renderer, const Data& data);
};

const std::vector<Scene>& Scenes();

// Whether this build's back-ends must give the scene the same picture.
inline bool SamePromised(const Scene& scene)
{
#ifdef _WIN32
    return scene.verdict == Verdict::Same;
#else
    return scene.verdict != Verdict::DifferentByDesign;
#endif
}

// OpenGL samples a pixel at its centre, Direct3D at its top-left corner (each
// API's published rule; the back-ends hand coordinates on unchanged), so every
// edge and gradient moves by half a pixel between the families. Such pairs are
// compared allowing that shift.
bool HalfPixelApart(const std::string& a, const std::string& b);

inline void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// What the harness does around a scene on a renderer.
void Prepare(Vorn::Engine3D& renderer);

} // namespace Conformance

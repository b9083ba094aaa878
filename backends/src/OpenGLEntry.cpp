#include <Vorn/OpenGL.h>

#include <memory>

namespace Vorn {
namespace BackEndEntries {
std::unique_ptr<Engine3D> MakeOpenGL() { return std::make_unique<::OpenGL>(); }
} // namespace BackEndEntries
} // namespace Vorn

#include <Vorn/Direct3D8.h>

#include <memory>

namespace Vorn {
namespace BackEndEntries {
std::unique_ptr<Engine3D> MakeDirect3D8() { return std::make_unique<::Direct3D8>(); }
} // namespace BackEndEntries
} // namespace Vorn

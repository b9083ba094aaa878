#include <Vorn/Direct3D9.h>

#include <memory>

namespace Vorn {
namespace BackEndEntries {
std::unique_ptr<Engine3D> MakeDirect3D9() { return std::make_unique<::Direct3D9>(); }
} // namespace BackEndEntries
} // namespace Vorn

// The Direct3D 8 renderer is made here, in a unit of its own: its headers and
// the Direct3D 9 ones do not meet in one unit.
#include <Vorn/Direct3D8.h>

#include <memory>

std::unique_ptr<Vorn::Engine3D> MakeDirect3D8Renderer()
{
    return std::unique_ptr<Vorn::Engine3D>(new Direct3D8);
}

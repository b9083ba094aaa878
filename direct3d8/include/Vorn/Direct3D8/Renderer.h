/// \file
/// The Direct3D 8 renderer class.
#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <Vorn/Direct3D8/IndexBufferDX8.h>
#include <Vorn/Direct3D8/TextDX8.h>
#include <Vorn/Direct3D8/TextureDX8.h>
#include <Vorn/Direct3D8/VertexBufferDX8.h>
#include <Vorn/Direct3D8/VornCgD3D8.h>
#include <Vorn/Direct3D/Renderer.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D8_API Vorn::Direct3D::Renderer<Vorn::Direct3D::Face8>;
/// \endcond

/// The Direct3D 8 renderer: Vorn::Direct3D::Renderer on Direct3D 8 and D3DX 8.
class VORN_DIRECT3D8_API Direct3D8 : public Vorn::Direct3D::Renderer<Vorn::Direct3D::Face8> {
public:
    /// No device until Create.
    Direct3D8();
    /// Copies the interface pointers without adding a reference: both then share one device.
    Direct3D8(const Direct3D8& other);
    /// Copies the interface pointers without adding a reference: both then share one device.
    Direct3D8& operator=(const Direct3D8& other);
    /// Leaves the device to Delete; each manager warns about what is still alive.
    ~Direct3D8() override;
};

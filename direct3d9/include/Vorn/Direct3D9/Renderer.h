/// \file
/// The Direct3D 9 renderer class.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Vorn/Direct3D9/IndexBufferDX9.h>
#include <Vorn/Direct3D9/TextDX9.h>
#include <Vorn/Direct3D9/TextureDX9.h>
#include <Vorn/Direct3D9/VertexBufferDX9.h>
#include <Vorn/Direct3D9/VornCgD3D9.h>
#include <Vorn/Direct3D/Renderer.h>

/// \cond
// Instantiated once, in the library.
extern template class VORN_DIRECT3D9_API Vorn::Direct3D::Renderer<Vorn::Direct3D::Face9>;
/// \endcond

/// The Direct3D 9 renderer: Vorn::Direct3D::Renderer on Direct3D 9 and D3DX 9.
class VORN_DIRECT3D9_API Direct3D9 : public Vorn::Direct3D::Renderer<Vorn::Direct3D::Face9> {
public:
    /// No device until Create.
    Direct3D9();
    /// Copies the interface pointers without adding a reference: both then share one device.
    Direct3D9(const Direct3D9& other);
    /// Copies the interface pointers without adding a reference: both then share one device.
    Direct3D9& operator=(const Direct3D9& other);
    /// Leaves the device to Delete; each manager warns about what is still alive.
    ~Direct3D9() override;
};

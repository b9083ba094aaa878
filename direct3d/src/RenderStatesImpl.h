// Render states, lights, material and the D3DX shapes of a Direct3D renderer,
// for the back-end that instantiates it on its face.
// Direct3D's names come with the face's header, which that source includes
// first: the code is the same for both versions.
#pragma once
#include <Vorn/Core/RenderCodes.h>
#include <Vorn/Direct3D/Renderer.h>
#include <VornWin32/win32.h>

#include <cstring>

namespace Vorn {
namespace Direct3D {
namespace detail {

// Shows a message box with the face's error title; the render-state setters call it when a code
// has no Direct3D counterpart, and then change nothing.
template <class Face>
void Refuse(const char* text)
{
    MessageBoxA(nullptr, text, Face::kErrorTitle, MB_OK);
}

// Turns a translated table value into Direct3D's render-state enum. It is a plain cast with no
// range check, so the table must hold valid state numbers.
inline D3DRENDERSTATETYPE State(unsigned long number)
{
    return static_cast<D3DRENDERSTATETYPE>(number);
}

// Reads exactly four floats in r, g, b, a order, so c must point to at least four values.
inline D3DCOLORVALUE Colour(const float* c)
{
    D3DCOLORVALUE value;
    value.r = c[0];
    value.g = c[1];
    value.b = c[2];
    value.a = c[3];
    return value;
}

// Direct3D takes float render states such as fog start, end and density as the float's raw bits in
// a DWORD. memcpy copies those bits without a numeric conversion, so 1.0f arrives as 0x3F800000
// rather than 1.
inline DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace detail

template <class Face>
void Renderer<Face>::Light(LIGHT* record)
{
    if (!device || !record)
        return;
    typename Face::Light light;
    // Zeroing first leaves every field the record does not supply at 0, including the spot cone's
    // Theta, Phi and Falloff, and Direction when the light is placed.
    std::memset(&light, 0, sizeof light);
    // Type 0 gives a point light and 2 a spot light. Every other value, including 1 and unknown
    // codes, gives a directional light.
    if (record->type == 0)
        light.Type = D3DLIGHT_POINT;
    else if (record->type == 2)
        light.Type = D3DLIGHT_SPOT;
    else
        light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = detail::Colour(record->diffuse);
    light.Specular = detail::Colour(record->specular);
    light.Ambient = detail::Colour(record->ambient);
    // w alone decides: 1 places the light, anything else makes the record an
    // OpenGL-style "shining from (x, y, z)", hence the negated direction.
    const float* p = record->position;
    // Only an exact 1.0f counts as placed. For example, position (0, 0, 1, 0) becomes the
    // normalized direction (0, 0, -1).
    if (p[3] == 1.0f) {
        light.Position.x = p[0];
        light.Position.y = p[1];
        light.Position.z = p[2];
    } else {
        const D3DXVECTOR3 from(-p[0], -p[1], -p[2]);
        D3DXVECTOR3 direction;
        D3DXVec3Normalize(&direction, &from);
        light.Direction.x = direction.x;
        light.Direction.y = direction.y;
        light.Direction.z = direction.z;
    }
    light.Range = record->range;
    light.Attenuation0 = record->attenuation[0];
    light.Attenuation1 = record->attenuation[1];
    light.Attenuation2 = record->attenuation[2];

    const DWORD index = static_cast<DWORD>(record->index);
    // The light is set and enabled at the record's own index, and lighting is switched on for the
    // whole device on every call. This method never turns lighting off.
    device->SetLight(index, &light);
    device->LightEnable(index, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

template <class Face>
void Renderer<Face>::Materiel(MATERIEL* record)
{
    if (!device || !record)
        return;
    // Not zeroed, but each of the five D3D material fields is assigned below.
    typename Face::Material material;
    material.Diffuse = detail::Colour(record->diffuse);
    material.Ambient = detail::Colour(record->ambient);
    material.Specular = detail::Colour(record->specular);
    material.Emissive = detail::Colour(record->emissive);
    material.Power = record->power;
    device->SetMaterial(&material);
}

template <class Face>
void Renderer<Face>::CullingMode(unsigned long mode)
{
    if (!device)
        return;
    // kNotInTable marks a mode with no Direct3D value. Such a mode is refused with a box and
    // leaves the current cull mode unchanged.
    const unsigned long value = Translate(D3D::CullMode, mode, Vorn::kNotInTable);
    if (value == Vorn::kNotInTable) {
        detail::Refuse<Face>("Error Param SetRenderState CullingMode !");
        return;
    }
    device->SetRenderState(D3DRS_CULLMODE, value);
}

template <class Face>
void Renderer<Face>::FillMode(unsigned long mode)
{
    if (!device)
        return;
    const unsigned long value = Translate(D3D::FillMode, mode, Vorn::kNotInTable);
    if (value == Vorn::kNotInTable) {
        detail::Refuse<Face>("Error Param SetRenderState FillMode !");
        return;
    }
    device->SetRenderState(D3DRS_FILLMODE, value);
}

template <class Face>
void Renderer<Face>::Enable(unsigned long code)
{
    if (!device)
        return;
    // The table maps the engine's capability code to a render-state number. That state is then set
    // to TRUE, and Disable sets the same state to FALSE.
    const unsigned long state = Translate(D3D::State, code, Vorn::kNotInTable);
    if (state == Vorn::kNotInTable) {
        detail::Refuse<Face>("Error Param SetRenderState Enable !");
        return;
    }
    device->SetRenderState(detail::State(state), TRUE);
}

template <class Face>
void Renderer<Face>::Disable(unsigned long code)
{
    if (!device)
        return;
    const unsigned long state = Translate(D3D::State, code, Vorn::kNotInTable);
    if (state == Vorn::kNotInTable) {
        detail::Refuse<Face>("Error Param SetRenderState Disable !");
        return;
    }
    device->SetRenderState(detail::State(state), FALSE);
}

template <class Face>
void Renderer<Face>::BlendingFunc(unsigned long source, unsigned long destination)
{
    if (!device)
        return;
    // Unlike culling and fill mode, an unknown blend code is not refused: it falls back to the
    // table's default factor for its side.
    device->SetRenderState(D3DRS_SRCBLEND,
                           Translate(D3D::BlendSource, source, D3D::BlendSourceFallback));
    device->SetRenderState(D3DRS_DESTBLEND, Translate(D3D::BlendDestination, destination,
                                                      D3D::BlendDestinationFallback));
}

template <class Face>
void Renderer<Face>::AlphaFunc(unsigned long function, float reference)
{
    if (!device)
        return;
    // Not scaled: Direct3D compares against 0..255.
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(static_cast<long>(reference)));
    device->SetRenderState(D3DRS_ALPHAFUNC,
                           Translate(D3D::Compare, function, D3D::AlphaFuncFallback));
}

template <class Face>
unsigned long Renderer<Face>::ColorRGBA(float red, float green, float blue, float alpha)
{
    // Packs the four components into one Direct3D colour word; FogFunc uses this to set the fog
    // colour.
    return Vorn::ColorWordD3D(red, green, blue, alpha);
}

// Each shape's first call makes its mesh and draws nothing; later calls draw
// that mesh and ignore their arguments.
template <class Face>
void Renderer<Face>::Cube(float size)
{
    if (!device)
        return;
    // The size is used only when the mesh is created. DrawSubset then draws with whatever
    // transforms, material and states are current.
    if (!boxMesh)
        D3DXCreateBox(device, size, size, size, &boxMesh, nullptr);
    else
        boxMesh->DrawSubset(0);
}

template <class Face>
void Renderer<Face>::Sphere(float radius, int slices, int stacks)
{
    if (!device)
        return;
    // Slices and stacks are cast to UINT, so negative counts become very large values.
    if (!sphereMesh)
        D3DXCreateSphere(device, radius, static_cast<UINT>(slices), static_cast<UINT>(stacks),
                         &sphereMesh, nullptr);
    else
        sphereMesh->DrawSubset(0);
}

template <class Face>
void Renderer<Face>::Torus(float innerRadius, float outerRadius, int sides, int rings)
{
    if (!device)
        return;
    if (!torusMesh)
        D3DXCreateTorus(device, innerRadius, outerRadius, static_cast<UINT>(sides),
                        static_cast<UINT>(rings), &torusMesh, nullptr);
    else
        torusMesh->DrawSubset(0);
}

template <class Face>
void Renderer<Face>::Teapot(float)
{
    if (!device)
        return;
    // The size argument is ignored entirely, because D3DXCreateTeapot takes no size.
    if (!teapotMesh)
        D3DXCreateTeapot(device, &teapotMesh, nullptr);
    else
        teapotMesh->DrawSubset(0);
}

template <class Face>
void Renderer<Face>::FogFunc(unsigned long parameter, int value)
{
    if (!device)
        return;
    // Only the mode parameter is handled here. Any other parameter, and any mode outside the
    // table, is ignored silently without a box.
    if (parameter != Vorn::FOG_MODE)
        return;
    const unsigned long mode =
        Translate(D3D::FogMode, static_cast<unsigned long>(value), Vorn::kNotInTable);
    if (mode != Vorn::kNotInTable)
        Face::SetFogMode(device, static_cast<DWORD>(mode));
}

template <class Face>
void Renderer<Face>::FogFunc(unsigned long parameter, float value)
{
    if (!device)
        return;
    // The check limits the FogState lookup to these three codes, so other parameters never index
    // the table.
    if (parameter == Vorn::FOG_START || parameter == Vorn::FOG_END ||
        parameter == Vorn::FOG_DENSITY)
        device->SetRenderState(detail::State(D3D::FogState[parameter]), detail::FloatBits(value));
}

template <class Face>
void Renderer<Face>::FogFunc(unsigned long parameter, float* values)
{
    if (!device || !values)
        return;
    // Only the first three values are read. Alpha is always set to 1, so the fog colour is fully
    // opaque.
    if (parameter == Vorn::FOG_COLOR)
        device->SetRenderState(D3DRS_FOGCOLOR,
                               Renderer::ColorRGBA(values[0], values[1], values[2], 1.0f));
}

template <class Face>
void Renderer<Face>::StencilFunc(unsigned long function, unsigned long reference, unsigned long mask)
{
    if (!device)
        return;
    // Unlike AlphaFunc, an unknown compare code is passed to Direct3D unchanged instead of falling
    // back. The reference and read mask are set as given.
    device->SetRenderState(D3DRS_STENCILFUNC, Translate(D3D::Compare, function, function));
    device->SetRenderState(D3DRS_STENCILREF, reference);
    device->SetRenderState(D3DRS_STENCILMASK, mask);
}

template <class Face>
void Renderer<Face>::StencilMask(unsigned long mask)
{
    if (!device)
        return;
    device->SetRenderState(D3DRS_STENCILWRITEMASK, mask);
}

// An operation code outside the table goes to Direct3D as it is, in every operand.
template <class Face>
void Renderer<Face>::StencilOp(unsigned long fail, unsigned long depthFail, unsigned long pass)
{
    if (!device)
        return;
    const unsigned long onFail = Translate(D3D::StencilOp, fail, fail);
    const unsigned long onDepthFail = Translate(D3D::StencilOp, depthFail, depthFail);
    const unsigned long onPass = Translate(D3D::StencilOp, pass, pass);
    // All three operations are translated before any state is set, then written in the order
    // depth-fail, fail, pass.
    device->SetRenderState(D3DRS_STENCILZFAIL, onDepthFail);
    device->SetRenderState(D3DRS_STENCILFAIL, onFail);
    device->SetRenderState(D3DRS_STENCILPASS, onPass);
}

} // namespace Direct3D
} // namespace Vorn

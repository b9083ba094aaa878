// Cg programs of a Direct3D renderer, through the Cg runtime's layer for its
// face, for the back-end that instantiates them. Handles are heap cells
// holding one Cg object; the counts of live cells are what the destructor
// reports.
// Direct3D's names come with the face's header, which that source includes
// first: the code is the same for both versions.
#pragma once
#include <Vorn/Direct3D/CgPrograms.h>
#include <VornReports/Reports.h>
#include <VornWin32/win32.h>

#include <string>

namespace Vorn {
namespace Direct3D {
namespace detail {

// What the destructor reports: the first message counts programs of both
// kinds, the second parameters.
template <class Face>
void ReportLiveCells(int programCount, int paramCount)
{
    if (programCount > 0)
        MessageBoxA(nullptr, "Pas tout les VertexShader ont été supprimés!", Face::kCgTitle, MB_OK);
    if (paramCount > 0)
        MessageBoxA(nullptr, "Pas tout les PixelShader ont été supprimés!", Face::kCgTitle, MB_OK);
}

// A program that does not compile gets no handle: null is what the caller
// can see, and the box says why (the full listing is on stderr).
template <class Face>
void* CompiledCell(CGcontext context, char* file, CGprofile profile, const char* operation,
                   int& programCount)
{
    const CGprogram program = cgCreateProgramFromFile(context, CG_SOURCE, file, profile, nullptr, nullptr);
    if (!program) {
        const std::string text = Vorn::Reports::CgCompileFailure(
            file, context ? cgGetLastListing(context) : nullptr, operation);
        MessageBoxA(nullptr, text.c_str(), Face::kCgTitle, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    ++programCount;
    return new CGprogram(program);
}

} // namespace detail

template <class Face>
CgPrograms<Face>::CgPrograms()
    : context(nullptr), vertexProfile(CG_PROFILE_UNKNOWN), pixelProfile(CG_PROFILE_UNKNOWN),
      device(nullptr), pixelUsable(1), vertexUsable(1), programCount(0), paramCount(0)
{
}

template <class Face>
CgPrograms<Face>::~CgPrograms()
{
    detail::ReportLiveCells<Face>(programCount, paramCount);
}

template <class Face>
void CgPrograms<Face>::CreateContext(typename Face::Device* d)
{
    device = d;
    context = cgCreateContext();
    Face::Cg::SetDevice(d);
    vertexProfile = Face::Cg::GetLatestVertexProfile();
    pixelProfile = Face::Cg::GetLatestPixelProfile();
}

template <class Face>
void CgPrograms<Face>::DeleteContext()
{
    Face::Cg::SetDevice(nullptr);
    cgDestroyContext(context);
}

template <class Face>
void* CgPrograms<Face>::CreateVSFromFile(char* file)
{
    if (vertexProfile == CG_PROFILE_UNKNOWN) {
        vertexUsable = 0;
        return nullptr;
    }
    return detail::CompiledCell<Face>(context, file, vertexProfile, "ShaderCreateVSFromFile", programCount);
}

template <class Face>
void* CgPrograms<Face>::CreatePSFromFile(char* file)
{
    if (pixelProfile == CG_PROFILE_UNKNOWN) {
        pixelUsable = 0;
        return nullptr;
    }
    return detail::CompiledCell<Face>(context, file, pixelProfile, "ShaderCreatePSFromFile", programCount);
}

template <class Face>
void CgPrograms<Face>::LoadProgram(void* program)
{
    if (!program) return;
    Face::Cg::LoadProgram(*static_cast<CGprogram*>(program));
}

template <class Face>
void* CgPrograms<Face>::CreateParam(void* program, char* name)
{
    if (!program) return nullptr;
    CGparameter* cell = new CGparameter(cgGetNamedParameter(*static_cast<CGprogram*>(program), name));
    ++paramCount;
    return cell;
}

template <class Face>
void CgPrograms<Face>::DeleteParam(void* param)
{
    if (!param) return;
    --paramCount;
    delete static_cast<CGparameter*>(param);
}

template <class Face>
void CgPrograms<Face>::SetTextureParameter(void* param, void* texture)
{
    if (!param) return;
    Face::Cg::SetTexture(*static_cast<CGparameter*>(param), static_cast<typename Face::BaseTexture*>(texture));
}

template <class Face>
void CgPrograms<Face>::SetStateMatrixParameter(void* param, unsigned long matrix, unsigned long transform)
{
    if (!param || !device) return;  // no device before CreateContext
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    D3DXMATRIX world, view, projection;
    switch (matrix) {
    case 4:
        device->GetTransform(D3DTS_WORLD, &world);
        device->GetTransform(D3DTS_VIEW, &view);
        D3DXMatrixMultiply(&m, &world, &view);
        break;
    case 5:
        device->GetTransform(D3DTS_PROJECTION, &m);
        break;
    case 6:
        device->GetTransform(D3DTS_TEXTURE0, &m);
        break;
    case 7:
        device->GetTransform(D3DTS_WORLD, &world);
        device->GetTransform(D3DTS_VIEW, &view);
        device->GetTransform(D3DTS_PROJECTION, &projection);
        D3DXMatrixMultiply(&m, &world, &view);
        D3DXMatrixMultiply(&m, &m, &projection);
        break;
    default:
        break;
    }
    // Direct3D keeps row-vector matrices, the transposes of what the codes name.
    // A matrix without an inverse is sent as it is.
    D3DXMATRIX inverse;
    switch (transform) {
    case 0:
        D3DXMatrixTranspose(&m, &m);
        break;
    case 2:
        if (D3DXMatrixInverse(&inverse, nullptr, &m)) D3DXMatrixTranspose(&m, &inverse);
        break;
    case 3:
        if (D3DXMatrixInverse(&inverse, nullptr, &m)) m = inverse;
        break;
    default:
        break;
    }
    Face::Cg::SetUniformMatrix(*static_cast<CGparameter*>(param), &m);
}

template <class Face>
void CgPrograms<Face>::SetParameterfv(void* param, const float* values)
{
    if (!param) return;
    Face::Cg::SetUniform(*static_cast<CGparameter*>(param), values);
}

template <class Face>
void CgPrograms<Face>::BindVS(void* program)
{
    if (!program) return;
    const CGprogram p = *static_cast<CGprogram*>(program);
    Face::Cg::BindProgram(p);
    // Where a vertex program is declared by the stream's format, one bound
    // before any stream takes effect with the next one.
    if constexpr (Face::kFormatTakesVertexShader)
        if (cgGetProgramProfile(p) == vertexProfile) this->boundVertex = p;
}

// Back to fixed function: where the vertex shader slot also holds the vertex
// format, the current stream's format.
template <class Face>
void CgPrograms<Face>::UnBindVS()
{
    DWORD format = 0;
    if constexpr (Face::kFormatTakesVertexShader) {
        this->boundVertex = nullptr;
        format = this->streamFormat;
    }
    if (vertexUsable && device) Face::UseFixedFunctionVertices(device, format);
}

template <class Face>
void CgPrograms<Face>::UnBindPS()
{
    if (pixelUsable && device) device->SetPixelShader(0);
}

template <class Face>
void CgPrograms<Face>::DestroyProgram(void* program)
{
    if (!program) return;
    --programCount;
    if constexpr (Face::kFormatTakesVertexShader)
        if (this->boundVertex == *static_cast<CGprogram*>(program)) this->boundVertex = nullptr;
    cgDestroyProgram(*static_cast<CGprogram*>(program));
    delete static_cast<CGprogram*>(program);
}

template <class Face>
void CgPrograms<Face>::RebindVertexProgram(DWORD format)
{
    if constexpr (Face::kFormatTakesVertexShader) {
        this->streamFormat = format;
        if (this->boundVertex) Face::Cg::BindProgram(this->boundVertex);
    }
}

} // namespace Direct3D
} // namespace Vorn

/// \file
/// Vorn::Direct3D::CgPrograms, a Direct3D renderer's Cg programs.
#pragma once
#include <Cg/cg.h>
#include <VornWin32/types.h>

#include <type_traits>

namespace Vorn {
namespace Direct3D {

/// What the Cg manager keeps where a vertex format takes the vertex shader's
/// place (Direct3D 8): the vertex program to bind again after a format, and
/// the format to go back to without one.
struct VertexFormatSlot {
    CGprogram boundVertex = nullptr; ///< the vertex program bound; null when none
    DWORD streamFormat = 0;          ///< the current stream's fixed-function format
};

/// Nothing to keep where a vertex format and a vertex program live apart
/// (Direct3D 9).
struct NoVertexFormatSlot {};

/// Cg vertex and pixel programs of one Direct3D renderer of a Face, through
/// the Cg runtime's layer for its version. Program and parameter handles are
/// heap cells holding one Cg object; null handles are ignored.
template <class Face>
class CgPrograms : public std::conditional_t<Face::kFormatTakesVertexShader, VertexFormatSlot,
                                             NoVertexFormatSlot> {
public:
    /// No context and no profiles until CreateContext.
    CgPrograms();
    /// Releases nothing; reports live programs and parameters.
    ~CgPrograms();
    /// Copies every field: both then use the same Cg context.
    CgPrograms(const CgPrograms& other) = default;
    /// Copies every field: both then use the same Cg context.
    CgPrograms& operator=(const CgPrograms& other) = default;

    /// Makes the Cg context on a device and picks the device's latest vertex
    /// and pixel profiles.
    void CreateContext(typename Face::Device* device);
    /// Detaches the Cg layer from the device and destroys the Cg context.
    void DeleteContext();
    /// Compiles a vertex program from a file; null, for good, when the device
    /// has no vertex profile.
    void* CreateVSFromFile(char* file);
    /// Compiles a pixel program from a file; null, for good, when the device
    /// has no pixel profile.
    void* CreatePSFromFile(char* file);
    /// Loads a compiled program onto the device.
    void LoadProgram(void* program);
    /// Finds a program's parameter by name; null for a null program.
    void* CreateParam(void* program, char* name);
    /// Frees a parameter handle.
    void DeleteParam(void* param);
    /// Makes a sampler read a texture of the texture manager.
    void SetTextureParameter(void* param, void* texture);
    /// Sets a matrix parameter from the device's transforms as they are now: a
    /// ShaderMatrixCode, and a ShaderTransformCode; a matrix without an inverse
    /// is sent as it is.
    void SetStateMatrixParameter(void* param, unsigned long matrix, unsigned long transform);
    /// Sets a float parameter, taking as many floats as it holds: one operation
    /// for 1 to 4.
    void SetParameterfv(void* param, const float* values);
    /// Binds a program as the vertex or the pixel shader, as its profile says.
    void BindVS(void* program);
    /// Binds a program as its profile says, as BindVS does.
    void BindPS(void* program) { BindVS(program); }
    /// Goes back to fixed-function vertex processing.
    void UnBindVS();
    /// Goes back to fixed-function pixel processing.
    void UnBindPS();
    /// Destroys a program and frees its handle.
    void DestroyProgram(void* program);
    /// Binds the vertex program again after the renderer chose a stream format.
    ///
    /// Where a vertex format takes the vertex shader's place (Direct3D 8), the
    /// renderer calls this after choosing the format, and UnBindVS goes back to
    /// that format (0 would leave no format at all). Elsewhere it does nothing.
    void RebindVertexProgram(DWORD streamFormat);

    CGcontext context;              ///< the Cg context of CreateContext
    CGprofile vertexProfile;        ///< latest vertex profile of the device
    CGprofile pixelProfile;         ///< latest pixel profile of the device
    typename Face::Device* device;  ///< the device of CreateContext; null before it
    BYTE pixelUsable;               ///< 0 once a pixel program was asked for without a profile
    BYTE vertexUsable;              ///< 0 once a vertex program was asked for without a profile
    int programCount;               ///< programs created and not yet destroyed
    int paramCount;                 ///< parameter handles created and not yet deleted
};

} // namespace Direct3D
} // namespace Vorn

/// \file
/// VornCgD3D9, the Direct3D 9 renderer's Cg programs.
#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Cg/cg.h>
#include <d3d9.h>

/// Cg vertex and pixel programs of one Direct3D 9 renderer, through the Cg
/// runtime's Direct3D 9 layer. Program and parameter handles are heap cells
/// holding one Cg object; null handles are ignored.
class VORN_DIRECT3D9_API VornCgD3D9 {
public:
    /// No context and no profiles until CreateContext.
    VornCgD3D9();
    /// Releases nothing; reports live programs and parameters.
    ~VornCgD3D9();
    /// Copies every field: both then use the same Cg context.
    VornCgD3D9(const VornCgD3D9& other) = default;
    /// Copies every field: both then use the same Cg context.
    VornCgD3D9& operator=(const VornCgD3D9& other) = default;

    /// Makes the Cg context on a device and picks the device's latest vertex
    /// and pixel profiles.
    void CreateContext(IDirect3DDevice9* device);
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

    CGcontext context;        ///< the Cg context of CreateContext
    CGprofile vertexProfile;  ///< latest vertex profile of the device
    CGprofile pixelProfile;   ///< latest pixel profile of the device
    IDirect3DDevice9* device; ///< the device of CreateContext; null before it
    BYTE pixelUsable;         ///< 0 once a pixel program was asked for without a profile
    BYTE vertexUsable;        ///< 0 once a vertex program was asked for without a profile
    int programCount;         ///< programs created and not yet destroyed
    int paramCount;           ///< parameter handles created and not yet deleted
};

#pragma once
#include <Vorn/Direct3D8/Export.h>
#include <Cg/cg.h>
#include <d3d8.h>

// Cg vertex and pixel programs of one Direct3D 8 renderer, through the Cg
// runtime's Direct3D 8 layer. Program and parameter handles are heap cells
// holding one Cg object; null handles are ignored.
class VORN_DIRECT3D8_API VornCgD3D8 {
public:
    VornCgD3D8();
    // Releases nothing; reports live programs and parameters.
    ~VornCgD3D8();
    VornCgD3D8(const VornCgD3D8& other) = default;
    VornCgD3D8& operator=(const VornCgD3D8& other) = default;

    void CreateContext(IDirect3DDevice8* device);
    void DeleteContext();
    void* CreateVSFromFile(char* file);
    void* CreatePSFromFile(char* file);
    void LoadProgram(void* program);
    void* CreateParam(void* program, char* name);
    void DeleteParam(void* param);
    void SetTextureParameter(void* param, void* texture);
    void SetStateMatrixParameter(void* param, unsigned long matrix, unsigned long transform);
    // Takes as many floats as the parameter holds: one operation for 1 to 4.
    void SetParameterfv(void* param, const float* values);
    // The program's profile says whether it is a vertex or a pixel program.
    void BindVS(void* program);
    void BindPS(void* program) { BindVS(program); }
    void UnBindVS();
    void UnBindPS();
    void DestroyProgram(void* program);
    // SetVertexShader with a vertex format replaces a bound vertex program in
    // Direct3D 8: the renderer binds it again after choosing the format, and
    // UnBindVS goes back to that format (0 would leave no format at all).
    void RebindVertexProgram(DWORD streamFormat);

    CGcontext context;
    CGprofile vertexProfile;
    CGprofile pixelProfile;
    IDirect3DDevice8* device;
    BYTE pixelUsable;
    BYTE vertexUsable;
    int programCount;
    int paramCount;
    CGprogram boundVertex = nullptr;
    DWORD streamFormat = 0; // the current stream's fixed-function format
};

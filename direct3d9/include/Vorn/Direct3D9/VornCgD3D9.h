#pragma once
#include <Vorn/Direct3D9/Export.h>
#include <Cg/cg.h>
#include <d3d9.h>

// Cg vertex and pixel programs of one Direct3D 9 renderer, through the Cg
// runtime's Direct3D 9 layer. Program and parameter handles are heap cells
// holding one Cg object; null handles are ignored.
class VORN_DIRECT3D9_API VornCgD3D9 {
public:
    VornCgD3D9();
    // Releases nothing; reports live programs and parameters.
    ~VornCgD3D9();
    VornCgD3D9(const VornCgD3D9& other) = default;
    VornCgD3D9& operator=(const VornCgD3D9& other) = default;

    void CreateContext(IDirect3DDevice9* device);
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

    CGcontext context;
    CGprofile vertexProfile;
    CGprofile pixelProfile;
    IDirect3DDevice9* device;
    BYTE pixelUsable;
    BYTE vertexUsable;
    int programCount;
    int paramCount;
};

#pragma once

// Cg vertex and fragment programs of one OpenGL renderer.
class VornCgGL {
public:
    VornCgGL();
    ~VornCgGL();
    VornCgGL& operator=(const VornCgGL& other) = default;

    void CreateContext();
    void DeleteContext();
    void* CreateVSFromFile(char* fileName);
    void* CreatePSFromFile(char* fileName);
    void LoadProgram(void* program);
    void* CreateParam(void* program, char* name);
    void DeleteParam(void* parameter);
    void SetTextureParameter(void* parameter, void* texture);
    void SetStateMatrixParameter(void* parameter, unsigned long matrix, unsigned long transform);
    void SetParameter1fv(void* parameter, const float* values);
    void SetParameter2fv(void* parameter, const float* values);
    void SetParameter3fv(void* parameter, const float* values);
    void SetParameter4fv(void* parameter, const float* values);
    void BindVS(void* program);
    void BindPS(void* program);
    void UnBindVS();
    void UnBindPS();
    void DestroyProgram(void* program);
};

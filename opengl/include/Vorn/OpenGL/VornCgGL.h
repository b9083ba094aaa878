#pragma once
#include <Cg/cg.h>

// Cg vertex and fragment programs of one OpenGL renderer, on the latest
// profiles the Cg GL layer finds for the context.
//
// Handles: a program handle is a heap cell holding a CGprogram, a parameter
// handle a cell holding a CGparameter; a texture handle is the texture
// manager's (a cell holding the GL texture name).
class VornCgGL {
public:
    VornCgGL();
    // Releases nothing; reports live programs and parameter handles.
    ~VornCgGL();
    VornCgGL& operator=(const VornCgGL& other) = default;

    void CreateContext();
    void DeleteContext();
    // Null, silently and for good, when the context has no profile of that kind.
    void* CreateVSFromFile(char* fileName);
    void* CreatePSFromFile(char* fileName);
    void LoadProgram(void* program);
    void* CreateParam(void* program, char* name);
    void DeleteParam(void* parameter);
    void SetTextureParameter(void* parameter, void* texture);
    // Codes are the Cg GL layer's own (matrix 4 to 7, transform 0 to 3); the
    // GL matrix is read at the call.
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

    CGcontext context;
    CGprofile vertexProfile;
    CGprofile fragmentProfile;
    bool fragmentUsable = true;
    bool vertexUsable = true;
    int programCount = 0;
    int paramCount = 0;

private:
    void* CreateFromFile(char* fileName, CGprofile profile, bool& usable);
};

/// \file
/// VornCgGL, the OpenGL renderer's Cg programs.
#pragma once
#include <Cg/cg.h>

/// Cg vertex and fragment programs of one OpenGL renderer, on the latest
/// profiles the Cg GL layer finds for the context.
///
/// Handles: a program handle is a heap cell holding a CGprogram, a parameter
/// handle a cell holding a CGparameter; a texture handle is the texture
/// manager's (a cell holding the GL texture name). Null handles are ignored.
class VornCgGL {
public:
    /// No context and no profiles until CreateContext.
    VornCgGL();
    /// Releases nothing; reports live programs and parameter handles.
    ~VornCgGL();
    /// Copies every field: both then use the same Cg context.
    VornCgGL& operator=(const VornCgGL& other) = default;

    /// Makes the Cg context and picks the latest vertex and fragment profiles
    /// of the current GL context.
    void CreateContext();
    /// Destroys the Cg context and forgets it.
    void DeleteContext();
    /// Compiles a vertex program from a file. Null, silently and for good, when
    /// the context has no vertex profile.
    void* CreateVSFromFile(char* fileName);
    /// Compiles a fragment program from a file. Null, silently and for good,
    /// when the context has no fragment profile.
    void* CreatePSFromFile(char* fileName);
    /// Loads a compiled program into GL.
    void LoadProgram(void* program);
    /// Finds a program's parameter by name; null for a null program.
    void* CreateParam(void* program, char* name);
    /// Frees a parameter handle.
    void DeleteParam(void* parameter);
    /// Makes a sampler read a texture of the texture manager and enables it; a
    /// null texture leaves the sampler as it was.
    void SetTextureParameter(void* parameter, void* texture);
    /// Sets a matrix parameter from a GL matrix as it is at the call. Codes are
    /// the Cg GL layer's own (matrix 4 to 7, transform 0 to 3).
    void SetStateMatrixParameter(void* parameter, unsigned long matrix, unsigned long transform);
    /// Sets a float parameter from values[0].
    void SetParameter1fv(void* parameter, const float* values);
    /// Sets a float2 parameter from values[0..1].
    void SetParameter2fv(void* parameter, const float* values);
    /// Sets a float3 parameter from values[0..2].
    void SetParameter3fv(void* parameter, const float* values);
    /// Sets a float4 parameter from values[0..3].
    void SetParameter4fv(void* parameter, const float* values);
    /// Binds a vertex program and enables the vertex profile.
    void BindVS(void* program);
    /// Binds a fragment program and enables the fragment profile.
    void BindPS(void* program);
    /// Disables the vertex profile: fixed-function vertices again.
    void UnBindVS();
    /// Disables the fragment profile: fixed-function pixels again.
    void UnBindPS();
    /// Destroys a program and frees its handle.
    void DestroyProgram(void* program);

    CGcontext context;          ///< the Cg context of CreateContext; null before and after
    CGprofile vertexProfile;    ///< latest vertex profile of the GL context
    CGprofile fragmentProfile;  ///< latest fragment profile of the GL context
    bool fragmentUsable = true; ///< false once a fragment program was asked for without a profile
    bool vertexUsable = true;   ///< false once a vertex program was asked for without a profile
    int programCount = 0;       ///< programs created and not yet destroyed
    int paramCount = 0;         ///< parameter handles created and not yet deleted

private:
    void* CreateFromFile(char* fileName, CGprofile profile, bool& usable);
};

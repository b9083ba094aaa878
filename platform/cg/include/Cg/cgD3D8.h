/* Cg's Direct3D 8 layer: the Direct3D 9 layer's conventions on a Direct3D 8
 * device. A program loaded without a declaration declares its vertices by the
 * vertex format (FVF) current when it is bound: set the format first, then
 * bind. Bound vertex programs are undone by setting a format again.
 *
 *   cgD3D8SetDevice(device);
 *   profile = cgD3D8GetLatestPixelProfile();   // CG_PROFILE_UNKNOWN without pixel shader caps
 *   cgD3D8LoadProgram(prog, CG_TRUE, 0, 0, NULL);
 *   cgD3D8BindProgram(prog);
 *   cgD3D8SetDevice(NULL);                      // before the device goes
 */
#ifndef VORN_CG_CGD3D8_H
#define VORN_CG_CGD3D8_H

#include <Cg/cg.h>
#include <d3d8.h>

#define CGD3D8_FACILITY 0x878
#define CGD3D8ERR_NOTLOADED MAKE_HRESULT(1, CGD3D8_FACILITY, 1)
#define CGD3D8ERR_NODEVICE MAKE_HRESULT(1, CGD3D8_FACILITY, 2)
#define CGD3D8ERR_NOTSAMPLER MAKE_HRESULT(1, CGD3D8_FACILITY, 3)
#define CGD3D8ERR_INVALIDPROFILE MAKE_HRESULT(1, CGD3D8_FACILITY, 4)
#define CGD3D8ERR_NULLVALUE MAKE_HRESULT(1, CGD3D8_FACILITY, 5)
#define CGD3D8ERR_OUTOFRANGE MAKE_HRESULT(1, CGD3D8_FACILITY, 6)
#define CGD3D8ERR_NOTUNIFORM MAKE_HRESULT(1, CGD3D8_FACILITY, 7)
#define CGD3D8ERR_NOTMATRIX MAKE_HRESULT(1, CGD3D8_FACILITY, 8)
#define CGD3D8ERR_INVALIDPARAM MAKE_HRESULT(1, CGD3D8_FACILITY, 9)

#ifdef __cplusplus
extern "C" {
#endif

CG_API HRESULT cgD3D8SetDevice(IDirect3DDevice8* device);
CG_API IDirect3DDevice8* cgD3D8GetDevice(void);
CG_API CGprofile cgD3D8GetLatestVertexProfile(void);
CG_API CGprofile cgD3D8GetLatestPixelProfile(void);
CG_API HRESULT cgD3D8LoadProgram(CGprogram program, CGbool paramShadowing, DWORD assemFlags, DWORD vshaderUsage,
                                 const DWORD* vertexDeclaration);
CG_API HRESULT cgD3D8UnloadProgram(CGprogram program);
CG_API HRESULT cgD3D8BindProgram(CGprogram program);
CG_API HRESULT cgD3D8SetUniform(CGparameter param, const void* floats);
CG_API HRESULT cgD3D8SetUniformMatrix(CGparameter param, const D3DMATRIX* matrix);
CG_API HRESULT cgD3D8SetTexture(CGparameter param, IDirect3DBaseTexture8* texture);
CG_API HRESULT cgD3D8GetLastError(void);

#ifdef __cplusplus
}
#endif

#endif

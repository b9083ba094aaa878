// The presentation parameters the core device was made with, read in a unit
// of its own: the Direct3D 9 and 8 headers do not meet in one unit.
#include <d3d9.h>
#include <VornD3D/Face8.h>

#include "Presentation.h"

VornTest::Presentation CorePresentation(IDirect3DDevice8* device)
{
    IDirect3DSwapChain9* chain = nullptr;
    IDirect3DDevice9* core = vorn_d3d::CoreDevice(device);
    if (!core || FAILED(core->GetSwapChain(0, &chain)))
        return {};
    D3DPRESENT_PARAMETERS p = {};
    chain->GetPresentParameters(&p);
    chain->Release();
    return VornTest::PresentationOf(p);
}

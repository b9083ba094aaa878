// D3DX's interface ids, as constants every unit may hold: no library has to
// define them, on our Direct3D or the system's.
#pragma once
#ifndef VORN_DEFINE_GUID
#define VORN_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#endif

// Textures and sprite text of the Direct3D 8 renderer, through D3DX.
#include <Vorn/Direct3D8/TextDX8.h>
#include <Vorn/Direct3D8/TextureDX8.h>

#include "TextImpl.h"
#include "TexturesImpl.h"

template class Vorn::Direct3D::Textures<Vorn::Direct3D::Face8>;
template class Vorn::Direct3D::Text<Vorn::Direct3D::Face8>;

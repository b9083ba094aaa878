// Textures and sprite text of the Direct3D 9 renderer, through D3DX.
#include <Vorn/Direct3D9/TextDX9.h>
#include <Vorn/Direct3D9/TextureDX9.h>

#include "TextImpl.h"
#include "TexturesImpl.h"

template class Vorn::Direct3D::Textures<Vorn::Direct3D::Face9>;
template class Vorn::Direct3D::Text<Vorn::Direct3D::Face9>;

// The Direct3D 9 renderer: the shared renderer on Direct3D 9's face.
#include <Vorn/Direct3D9/Renderer.h>

#include "RenderStatesImpl.h"
#include "RendererImpl.h"

template class Vorn::Direct3D::Renderer<Vorn::Direct3D::Face9>;

Direct3D9::Direct3D9() = default;

// Plain copies of the interface pointers: no reference is added, so two
// copies share one device and only one may Delete it.
Direct3D9::Direct3D9(const Direct3D9& other) = default;
Direct3D9& Direct3D9::operator=(const Direct3D9& other) = default;
Direct3D9::~Direct3D9() = default;

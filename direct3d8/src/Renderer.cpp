// The Direct3D 8 renderer: the shared renderer on Direct3D 8's face.
#include <Vorn/Direct3D8/Renderer.h>

#include "RenderStatesImpl.h"
#include "RendererImpl.h"

template class Vorn::Direct3D::Renderer<Vorn::Direct3D::Face8>;

Direct3D8::Direct3D8() = default;

// Plain copies of the interface pointers: no reference is added, so two
// copies share one device and only one may Delete it.
Direct3D8::Direct3D8(const Direct3D8& other) = default;
Direct3D8& Direct3D8::operator=(const Direct3D8& other) = default;
Direct3D8::~Direct3D8() = default;

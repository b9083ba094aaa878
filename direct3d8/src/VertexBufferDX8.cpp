// Vertex and index buffers of the Direct3D 8 renderer.
#include <Vorn/Direct3D8/IndexBufferDX8.h>
#include <Vorn/Direct3D8/VertexBufferDX8.h>

#include "BuffersImpl.h"

template class Vorn::Direct3D::VertexBuffers<Vorn::Direct3D::Face8>;
template class Vorn::Direct3D::IndexBuffers<Vorn::Direct3D::Face8>;

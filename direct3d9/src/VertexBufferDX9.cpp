// Vertex and index buffers of the Direct3D 9 renderer.
#include <Vorn/Direct3D9/IndexBufferDX9.h>
#include <Vorn/Direct3D9/VertexBufferDX9.h>

#include "BuffersImpl.h"

template class Vorn::Direct3D::VertexBuffers<Vorn::Direct3D::Face9>;
template class Vorn::Direct3D::IndexBuffers<Vorn::Direct3D::Face9>;

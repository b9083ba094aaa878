#pragma once
#include <cstddef>

// Entry points of ARB_vertex_buffer_object, in plain types so that the buffer
// managers' headers need no GL header.
namespace ArbBufferProcs {

using BindBuffer = void (*)(unsigned int target, unsigned int buffer);
using GenBuffers = void (*)(int count, unsigned int* buffers);
using BufferData = void (*)(unsigned int target, std::ptrdiff_t size, const void* data,
                            unsigned int usage);
using GetBufferParameteriv = void (*)(unsigned int target, unsigned int pname, int* value);
using DeleteBuffers = void (*)(int count, const unsigned int* buffers);
using MapBuffer = void* (*)(unsigned int target, unsigned int access);
using UnmapBuffer = unsigned char (*)(unsigned int target);

} // namespace ArbBufferProcs

/// \file
/// The ARB buffer-object entry points the OpenGL buffer managers hold.
#pragma once
#include <cstddef>

/// Entry points of ARB_vertex_buffer_object, in plain types so that the buffer
/// managers' headers need no GL header.
namespace ArbBufferProcs {

/// glBindBufferARB: binds a buffer object to a target.
using BindBuffer = void (*)(unsigned int target, unsigned int buffer);
/// glGenBuffersARB: names new buffer objects.
using GenBuffers = void (*)(int count, unsigned int* buffers);
/// glBufferDataARB: gives a buffer object its size and contents.
using BufferData = void (*)(unsigned int target, std::ptrdiff_t size, const void* data,
                            unsigned int usage);
/// glGetBufferParameterivARB: reads a property of the bound buffer object.
using GetBufferParameteriv = void (*)(unsigned int target, unsigned int pname, int* value);
/// glDeleteBuffersARB: deletes buffer objects.
using DeleteBuffers = void (*)(int count, const unsigned int* buffers);
/// glMapBufferARB: maps the bound buffer object into memory.
using MapBuffer = void* (*)(unsigned int target, unsigned int access);
/// glUnmapBufferARB: ends a mapping.
using UnmapBuffer = unsigned char (*)(unsigned int target);

} // namespace ArbBufferProcs

#include <Vorn/OpenGL/IndexBufferGL.h>

IndexBufferGL::IndexBufferGL() = default;
IndexBufferGL::~IndexBufferGL() = default;
void* IndexBufferGL::Create(unsigned int*, int) { return nullptr; }
void* IndexBufferGL::Create_noARB(unsigned int*, int) { return nullptr; }
void IndexBufferGL::Bind(void*) {}
void IndexBufferGL::UnBind() {}
void IndexBufferGL::Delete(void*) {}

#include <Vorn/OpenGL/VornCgGL.h>

VornCgGL::VornCgGL() = default;
VornCgGL::~VornCgGL() = default;
void VornCgGL::CreateContext() {}
void VornCgGL::DeleteContext() {}
void* VornCgGL::CreateVSFromFile(char*) { return nullptr; }
void* VornCgGL::CreatePSFromFile(char*) { return nullptr; }
void VornCgGL::LoadProgram(void*) {}
void* VornCgGL::CreateParam(void*, char*) { return nullptr; }
void VornCgGL::DeleteParam(void*) {}
void VornCgGL::SetTextureParameter(void*, void*) {}
void VornCgGL::SetStateMatrixParameter(void*, unsigned long, unsigned long) {}
void VornCgGL::SetParameter1fv(void*, const float*) {}
void VornCgGL::SetParameter2fv(void*, const float*) {}
void VornCgGL::SetParameter3fv(void*, const float*) {}
void VornCgGL::SetParameter4fv(void*, const float*) {}
void VornCgGL::BindVS(void*) {}
void VornCgGL::BindPS(void*) {}
void VornCgGL::UnBindVS() {}
void VornCgGL::UnBindPS() {}
void VornCgGL::DestroyProgram(void*) {}

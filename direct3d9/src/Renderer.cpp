// The Direct3D 9 renderer: device, frame, transforms and forwarding.
#include "ThisBackend.h"

Direct3D9::Direct3D9()
    : d3d(nullptr),
      device(nullptr),
      matrixStack(nullptr),
      sphereMesh(nullptr),
      torusMesh(nullptr),
      teapotMesh(nullptr),
      boxMesh(nullptr)
{
}

// Plain copies of the interface pointers: no reference is added, so two
// copies share one device and only one may Delete it.
Direct3D9::Direct3D9(const Direct3D9& other) = default;
Direct3D9& Direct3D9::operator=(const Direct3D9& other) = default;
// Members go in reverse order (shaders, text, textures, vertexBuffers,
// indexBuffers), each reporting its own leaks; the device is Delete's job.
Direct3D9::~Direct3D9() = default;

#include "Renderer.inc"

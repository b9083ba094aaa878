// Camera, light and material: what Engine3D::View, Light and Materiel read.
//
//   Vorn::Camera camera;                 // from the origin toward +z, +y up
//   renderer->View(&camera);             // reads the nine floats in order
//   Vorn::Light sun(0, 1);               // light 0, directional
//   renderer->Light(sun.Get());
//   Vorn::Materiel material;
//   renderer->Materiel(material.Set());
//
// The LIGHT and MATERIEL records are the contract between an application and
// every back-end: their layouts below never change. The classes only hold
// values; none of them talks to a renderer.
#pragma once
#include <cstddef>

// Every field 32 bits, nothing between them.
struct LIGHT {
    int index;          // light number, 0 is the first
    float ambient[4];   // OpenGL makes it the scene's ambient, not the light's
    float diffuse[4];
    float specular[4];
    float position[4];  // w = 1: a light at (x, y, z); w = 0: shining from (x, y, z)
    int type;           // 0 point, 1 directional, 2 spot
    float range;
    float attenuation[3]; // constant, linear, quadratic
};

struct MATERIEL {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float power; // specular exponent
};

static_assert(sizeof(LIGHT) == 22 * 4, "LIGHT is 22 packed 32-bit fields");
static_assert(offsetof(LIGHT, ambient) == 4 && offsetof(LIGHT, position) == 52 &&
                  offsetof(LIGHT, type) == 68 && offsetof(LIGHT, range) == 72 &&
                  offsetof(LIGHT, attenuation) == 76,
              "LIGHT layout");
static_assert(sizeof(MATERIEL) == 17 * 4 && offsetof(MATERIEL, power) == 64, "MATERIEL layout");

namespace Vorn {

// Nine floats in the order View reads them: eye, target, up.
class Camera {
public:
    Camera();
    ~Camera();
    Camera& operator=(const Camera& other);

    void SetPosition(float* p);
    void SetCible(float* p);
    void SetHaut(float* p);
    // The caller may write through these.
    float* GetPosition();
    float* GetCible();
    float* GetHaut();

    float position[3];
    float cible[3];
    float haut[3];
};

// Exactly one LIGHT record: Get() is the address of the object.
class Light {
public:
    // Zeroes the record, then: white diffuse and specular, ambient 0.2, position
    // (0, -1, 0) with w = 0 for a directional light (type 1), else 1; no
    // attenuation; the largest range Direct3D accepts.
    Light(int index, int type);
    ~Light();
    Light& operator=(const Light& other);

    void Ambient(float* c);
    void Diffuse(float* c);
    void Specular(float* c);
    void Position(float* p); // x, y, z only: w keeps the kind of light
    void SetRange(float r);
    float* GetPosition();
    // For Engine3D::Light, and for setting index, type, w or attenuation.
    LIGHT* Get();

private:
    LIGHT record;
};

// Exactly one MATERIEL record: Set() is the address of the object.
class Materiel {
public:
    // White ambient and diffuse, black specular and emissive, power 5.
    Materiel();
    ~Materiel();
    // Copies the four colours (alpha included) and the power.
    Materiel& operator=(Materiel& other);

    void Ambient(float* c);
    void Diffuse(float* c);
    void Specular(float* c);
    void Emissive(float* c);
    void Power(float p);
    float* Amb();
    float* Dif();
    float* Spe();
    float* Emi();
    float Pow();
    // For Engine3D::Materiel.
    MATERIEL* Set();
    // A five-line description in a new 255-byte buffer the caller releases
    // with delete[]. Always terminated; cut short when the numbers are huge.
    char* Write();

private:
    MATERIEL record;
};

} // namespace Vorn

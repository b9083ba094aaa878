/// \file
/// Camera, light and material: what Engine3D::View, Light and Materiel read.
///
/// ```
/// Vorn::Camera camera;                 // from the origin toward +z, +y up
/// renderer->View(&camera);             // reads the nine floats in order
/// Vorn::Light sun(0, 1);               // light 0, directional
/// renderer->Light(sun.Get());
/// Vorn::Materiel material;
/// renderer->Materiel(material.Set());
/// ```
///
/// The LIGHT and MATERIEL records are the contract between an application and
/// every back-end: their layouts below never change. The classes only hold
/// values; none of them talks to a renderer.
#pragma once
#include <cstddef>

/// One light as Engine3D::Light reads it. Every field 32 bits, nothing
/// between them; colours are red, green, blue, alpha from 0 to 1.
struct LIGHT {
    int index;            ///< light number, 0 is the first
    float ambient[4];     ///< ambient colour; OpenGL makes it the scene's ambient, not the light's
    float diffuse[4];     ///< diffuse colour
    float specular[4];    ///< specular colour
    float position[4];    ///< w = 1: a light at (x, y, z); w = 0: shining from (x, y, z)
    int type;             ///< 0 point, 1 directional, 2 spot
    float range;          ///< farthest distance lit (Direct3D)
    float attenuation[3]; ///< constant, linear, quadratic
};

/// A surface as Engine3D::Materiel reads it; colours are red, green, blue,
/// alpha from 0 to 1.
struct MATERIEL {
    float ambient[4];  ///< colour under ambient light
    float diffuse[4];  ///< colour under diffuse light
    float specular[4]; ///< colour of highlights
    float emissive[4]; ///< colour given off, lit or not
    float power;       ///< specular exponent
};

static_assert(sizeof(LIGHT) == 22 * 4, "LIGHT is 22 packed 32-bit fields");
static_assert(offsetof(LIGHT, ambient) == 4 && offsetof(LIGHT, position) == 52 &&
                  offsetof(LIGHT, type) == 68 && offsetof(LIGHT, range) == 72 &&
                  offsetof(LIGHT, attenuation) == 76,
              "LIGHT layout");
static_assert(sizeof(MATERIEL) == 17 * 4 && offsetof(MATERIEL, power) == 64, "MATERIEL layout");

namespace Vorn {

/// A camera: nine floats in the order View reads them, eye, target, up.
/// Engine3D::View takes its address.
class Camera {
public:
    /// At the origin, looking toward +z, +y up.
    Camera();
    /// Holds nothing to release.
    ~Camera();
    /// Copies the nine floats.
    Camera& operator=(const Camera& other);

    /// Moves the eye to p[0..2].
    void SetPosition(float* p);
    /// Points the camera at p[0..2].
    void SetCible(float* p);
    /// Sets the up direction to p[0..2].
    void SetHaut(float* p);
    /// The eye's three floats; the caller may write through the pointer.
    float* GetPosition();
    /// The target's three floats; the caller may write through the pointer.
    float* GetCible();
    /// The up direction's three floats; the caller may write through the pointer.
    float* GetHaut();

    float position[3]; ///< where the eye is
    float cible[3];    ///< the point it looks at
    float haut[3];     ///< which way is up
};

/// A light: exactly one LIGHT record, so Get() is the address of the object.
class Light {
public:
    /// Zeroes the record, then: white diffuse and specular, ambient 0.2, position
    /// (0, -1, 0) with w = 0 for a directional light (type 1), else 1; no
    /// attenuation; the largest range Direct3D accepts.
    Light(int index, int type);
    /// Holds nothing to release.
    ~Light();
    /// Copies the whole record.
    Light& operator=(const Light& other);

    /// Sets the ambient colour from c[0..3].
    void Ambient(float* c);
    /// Sets the diffuse colour from c[0..3].
    void Diffuse(float* c);
    /// Sets the specular colour from c[0..3].
    void Specular(float* c);
    /// Sets x, y, z of the position from p[0..2]; w keeps the kind of light.
    void Position(float* p);
    /// Sets the farthest distance the light reaches (Direct3D).
    void SetRange(float r);
    /// The record's four position floats, writable.
    float* GetPosition();
    /// The record, for Engine3D::Light, and for setting index, type, w or attenuation.
    LIGHT* Get();

private:
    LIGHT record;
};

/// A material: exactly one MATERIEL record, so Set() is the address of the object.
class Materiel {
public:
    /// White ambient and diffuse, black specular and emissive, power 5.
    Materiel();
    /// Holds nothing to release.
    ~Materiel();
    /// Copies the four colours (alpha included) and the power.
    Materiel& operator=(Materiel& other);

    /// Sets the ambient colour from c[0..3].
    void Ambient(float* c);
    /// Sets the diffuse colour from c[0..3].
    void Diffuse(float* c);
    /// Sets the specular colour from c[0..3].
    void Specular(float* c);
    /// Sets the emissive colour from c[0..3].
    void Emissive(float* c);
    /// Sets the specular exponent.
    void Power(float p);
    /// The ambient colour's four floats, writable.
    float* Amb();
    /// The diffuse colour's four floats, writable.
    float* Dif();
    /// The specular colour's four floats, writable.
    float* Spe();
    /// The emissive colour's four floats, writable.
    float* Emi();
    /// The specular exponent.
    float Pow();
    /// The record, for Engine3D::Materiel.
    MATERIEL* Set();
    /// A five-line description in a new 255-byte buffer the caller releases
    /// with delete[]. Always terminated; cut short when the numbers are huge.
    char* Write();

private:
    MATERIEL record;
};

} // namespace Vorn

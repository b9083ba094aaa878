// Camera, light and material records.
#include <Vorn/Core/Scene.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace Vorn {

// View reads a Camera as nine floats; the back-ends read a Light or Materiel
// through the address of the object.
static_assert(sizeof(Camera) == 9 * sizeof(float) && std::is_standard_layout<Camera>::value,
              "Camera is nine floats");
// Any extra member in Light or Materiel makes these asserts fail, since each object must be
// nothing but its record.
static_assert(sizeof(Light) == sizeof(LIGHT) && std::is_standard_layout<Light>::value,
              "Light is one LIGHT record");
static_assert(sizeof(Materiel) == sizeof(MATERIEL) && std::is_standard_layout<Materiel>::value,
              "Materiel is one MATERIEL record");

namespace {
// Each helper reads a fixed count from its source, so callers must pass at least three or four
// floats.
void Copy3(float* to, const float* from) { std::memcpy(to, from, 3 * sizeof(float)); }
void Copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }
void Set4(float* to, float a, float b, float c, float d)
{
    to[0] = a;
    to[1] = b;
    to[2] = c;
    to[3] = d;
}
} // namespace

// A new camera sits at the origin, looks at (0, 0, 1) and has +y up.
Camera::Camera()
    : position{0.0f, 0.0f, 0.0f}, cible{0.0f, 0.0f, 1.0f}, haut{0.0f, 1.0f, 0.0f}
{
}

Camera::~Camera() = default;

Camera& Camera::operator=(const Camera& other)
{
    Copy3(position, other.position);
    Copy3(cible, other.cible);
    Copy3(haut, other.haut);
    return *this;
}

// The setters copy three floats from the pointer; the getters return the camera's own arrays, so
// writing through them moves the camera.
void Camera::SetPosition(float* p) { Copy3(position, p); }
void Camera::SetCible(float* p) { Copy3(cible, p); }
void Camera::SetHaut(float* p) { Copy3(haut, p); }
float* Camera::GetPosition() { return position; }
float* Camera::GetCible() { return cible; }
float* Camera::GetHaut() { return haut; }

Light::Light(int index, int type)
{
    // Zeroing first leaves every field not set below at zero.
    std::memset(&record, 0, sizeof record);
    record.index = index;
    Set4(record.ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    Set4(record.diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(record.specular, 1.0f, 1.0f, 1.0f, 1.0f);
    // Type 1 gets w = 0, a direction; any other type gets w = 1, a point at (0, -1, 0).
    Set4(record.position, 0.0f, -1.0f, 0.0f, type == 1 ? 0.0f : 1.0f);
    record.type = type;
    // Direct3D's largest range: the square root of the largest float.
    record.range = static_cast<float>(std::sqrt(static_cast<double>(FLT_MAX)));
    // With a constant attenuation of 1 and the other terms zero, the light does not fall off with
    // distance.
    record.attenuation[0] = 1.0f;
}

Light::~Light() = default;

Light& Light::operator=(const Light& other)
{
    std::memcpy(&record, &other.record, sizeof record);
    return *this;
}

void Light::Ambient(float* c) { Copy4(record.ambient, c); }
void Light::Diffuse(float* c) { Copy4(record.diffuse, c); }
void Light::Specular(float* c) { Copy4(record.specular, c); }
// Only x, y and z are copied: the w chosen from the constructor's type stays.
void Light::Position(float* p) { Copy3(record.position, p); }
void Light::SetRange(float r) { record.range = r; }
float* Light::GetPosition() { return record.position; }
LIGHT* Light::Get() { return &record; }

// Defaults: white ambient and diffuse, black specular and emissive, each with alpha 1, and power
// 5.
Materiel::Materiel()
{
    std::memset(&record, 0, sizeof record);
    Set4(record.ambient, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(record.diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    Set4(record.specular, 0.0f, 0.0f, 0.0f, 1.0f);
    Set4(record.emissive, 0.0f, 0.0f, 0.0f, 1.0f);
    record.power = 5.0f;
}

Materiel::~Materiel() = default;

// Copies field by field through the setters; the getters are non-const, so other cannot be a const
// reference here.
Materiel& Materiel::operator=(Materiel& other)
{
    Ambient(other.Amb());
    Diffuse(other.Dif());
    Specular(other.Spe());
    Emissive(other.Emi());
    Power(other.Pow());
    return *this;
}

void Materiel::Ambient(float* c) { Copy4(record.ambient, c); }
void Materiel::Diffuse(float* c) { Copy4(record.diffuse, c); }
void Materiel::Specular(float* c) { Copy4(record.specular, c); }
void Materiel::Emissive(float* c) { Copy4(record.emissive, c); }
void Materiel::Power(float p) { record.power = p; }
float* Materiel::Amb() { return record.ambient; }
float* Materiel::Dif() { return record.diffuse; }
float* Materiel::Spe() { return record.specular; }
float* Materiel::Emi() { return record.emissive; }
float Materiel::Pow() { return record.power; }
// Returns the record itself, which Engine3D::Materiel reads.
MATERIEL* Materiel::Set() { return &record; }

char* Materiel::Write()
{
    // "%f" of a large float runs to 40 digits: 15 of them do not fit in 255
    // bytes, so the text is cut at the end of the buffer rather than past it.
    constexpr std::size_t kSize = 255;
    // The buffer comes from new[]: the caller owns it and frees it with delete[].
    char* text = new char[kSize];
    const MATERIEL& m = record;
    // Specular and emissive print only three components; their alpha is left out.
    std::snprintf(text, kSize,
                  "amb : r:%f g:%f b:%f a:%f\ndiff : r:%f g:%f b:%f a:%f\n"
                  "spec : r:%f g:%f b:%f\nemi : r:%f g:%f b:%f\npower : p:%f",
                  m.ambient[0], m.ambient[1], m.ambient[2], m.ambient[3], m.diffuse[0],
                  m.diffuse[1], m.diffuse[2], m.diffuse[3], m.specular[0], m.specular[1],
                  m.specular[2], m.emissive[0], m.emissive[1], m.emissive[2], m.power);
    return text;
}

} // namespace Vorn

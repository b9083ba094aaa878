/*
 * Pins the byte layout and default contents of the LIGHT, MATERIEL and Camera records, and the
 * behaviour of the Light, Materiel and Camera wrappers. Offsets are compared with fixed numbers
 * because the wrappers are read as raw records: Light::Get and Materiel::Set return the object's
 * own address, and Camera is read as nine floats. Light defaults are checked on storage prefilled
 * with 0xAB so that any unset field shows. Materiel::Write is checked both for its exact text and
 * for staying inside its buffer when the numbers grow long.
 */
#include <Vorn/Engine3D.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// One measured offset or size, paired with the byte number it must equal.
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t expected;
};

TEST(SceneRecords, LayoutsMatchTheContract)
{
    // LIGHT is an int followed by packed floats: three 16-byte colours at 4, 20 and 36, a
    // four-float position at 52, the type at 68, the range at 72 and three attenuation floats
    // ending at 88, with no padding. Light and Materiel match the sizes of their records, so the
    // wrappers add no members.
    const Field fields[] = {
        {"LIGHT.index", offsetof(LIGHT, index), 0},
        {"LIGHT.ambient", offsetof(LIGHT, ambient), 4},
        {"LIGHT.diffuse", offsetof(LIGHT, diffuse), 20},
        {"LIGHT.specular", offsetof(LIGHT, specular), 36},
        {"LIGHT.position", offsetof(LIGHT, position), 52},
        {"LIGHT.type", offsetof(LIGHT, type), 68},
        {"LIGHT.range", offsetof(LIGHT, range), 72},
        {"LIGHT.attenuation", offsetof(LIGHT, attenuation), 76},
        {"sizeof LIGHT", sizeof(LIGHT), 88},
        {"MATERIEL.ambient", offsetof(MATERIEL, ambient), 0},
        {"MATERIEL.diffuse", offsetof(MATERIEL, diffuse), 16},
        {"MATERIEL.specular", offsetof(MATERIEL, specular), 32},
        {"MATERIEL.emissive", offsetof(MATERIEL, emissive), 48},
        {"MATERIEL.power", offsetof(MATERIEL, power), 64},
        {"sizeof MATERIEL", sizeof(MATERIEL), 68},
        {"Camera.position", offsetof(Vorn::Camera, position), 0},
        {"Camera.cible", offsetof(Vorn::Camera, cible), 12},
        {"Camera.haut", offsetof(Vorn::Camera, haut), 24},
        {"sizeof Camera", sizeof(Vorn::Camera), 36},
        {"sizeof Light", sizeof(Vorn::Light), 88},
        {"sizeof Materiel", sizeof(Vorn::Materiel), 68},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.offset, f.expected) << f.name;

    Vorn::Light light(0, 0);
    Vorn::Materiel material;
    EXPECT_EQ(static_cast<void*>(light.Get()), static_cast<void*>(&light));
    EXPECT_EQ(static_cast<void*>(material.Set()), static_cast<void*>(&material));
    // GetPosition points into the record's position field, not at a copy.
    EXPECT_EQ(light.GetPosition(), light.Get()->position);
}

TEST(Camera, DefaultsSettersAndAssignment)
{
    Vorn::Camera camera;
    // View reads the object as nine floats: eye, target, up.
    const float* raw = reinterpret_cast<const float*>(&camera);
    // The defaults are the eye at the origin, the target at (0,0,1) and up along (0,1,0).
    const float defaults[9] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(raw[i], defaults[i]) << i;

    float p[4] = {1, 2, 3, 99}, c[3] = {4, 5, 6}, h[3] = {7, 8, 9};
    // p has a fourth value, 99, that must not land in the target. Each setter copies exactly three
    // floats, so raw then reads 1 to 9.
    camera.SetPosition(p);
    camera.SetCible(c);
    camera.SetHaut(h);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(raw[i], static_cast<float>(i + 1)) << "three floats copied, field " << i / 3;
    // GetCible gives a writable pointer into the object, so this change must carry through the
    // assignment.
    camera.GetCible()[2] = -6;

    Vorn::Camera other;
    other = camera;
    EXPECT_EQ(std::memcmp(&other, &camera, sizeof camera), 0);
    EXPECT_EQ(other.GetCible()[2], -6);
    EXPECT_EQ(other.GetHaut()[0], 7);
}

TEST(Light, DefaultsZeroTheRecordFirst)
{
    // Build over garbage so that a field left unset shows.
    alignas(Vorn::Light) unsigned char storage[sizeof(Vorn::Light)];
    // Type 1 must get w = 0 in the default position; types 0 and 2 get w = 1.
    struct Case {
        int index, type;
        float w;
    } cases[] = {{0, 1, 0.0f}, {1, 0, 1.0f}, {5, 2, 1.0f}};
    for (const auto& c : cases) {
        // Each case refills the storage first, so no field can pass by being left over from the
        // previous case.
        std::memset(storage, 0xAB, sizeof storage);
        // The object is built by placement new, so it is destroyed by an explicit destructor call
        // rather than delete.
        auto* light = new (storage) Vorn::Light(c.index, c.type);
        const LIGHT& r = *light->Get();
        SCOPED_TRACE("Light(" + std::to_string(c.index) + ", " + std::to_string(c.type) + ")");
        EXPECT_EQ(r.index, c.index);
        EXPECT_EQ(r.type, c.type);
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, white[4] = {1, 1, 1, 1};
        const float position[4] = {0.0f, -1.0f, 0.0f, c.w}, attenuation[3] = {1, 0, 0};
        EXPECT_EQ(std::memcmp(r.ambient, ambient, sizeof ambient), 0);
        EXPECT_EQ(std::memcmp(r.diffuse, white, sizeof white), 0);
        EXPECT_EQ(std::memcmp(r.specular, white, sizeof white), 0);
        EXPECT_EQ(std::memcmp(r.position, position, sizeof position), 0);
        EXPECT_EQ(std::memcmp(r.attenuation, attenuation, sizeof attenuation), 0);
        // sqrt(FLT_MAX) rounded to float is 2^64 - 2^40: 1.8446743e19.
        std::uint32_t bits;
        // Copying the bits checks the exact float; the memcpy avoids reading a float through an
        // integer pointer.
        std::memcpy(&bits, &r.range, sizeof bits);
        EXPECT_EQ(bits, 0x5F7FFFFFu);
        EXPECT_FLOAT_EQ(r.range, 1.8446743e19f);
        light->~Light();
    }
}

TEST(Light, SettersAndAssignment)
{
    Vorn::Light light(0, 1);
    float p[4] = {3, 4, 5, 7};
    light.Position(p);
    EXPECT_EQ(light.GetPosition()[0], 3);
    EXPECT_EQ(light.GetPosition()[2], 5);
    // Position copies x, y and z only, so w stays 0 from Light(0,1) although p[3] is 7.
    EXPECT_EQ(light.GetPosition()[3], 0.0f) << "w keeps the directional kind";

    float a[4] = {0.1f, 0.2f, 0.3f, 0.4f}, d[4] = {0.5f, 0.6f, 0.7f, 0.8f},
          s[4] = {0.9f, 1.0f, 0.0f, 0.25f};
    light.Ambient(a);
    light.Diffuse(d);
    light.Specular(s);
    light.SetRange(12.5f);
    // Get gives a writable record. This attenuation change must also travel through the assignment
    // below.
    light.Get()->attenuation[2] = 0.75f;
    EXPECT_EQ(std::memcmp(light.Get()->ambient, a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(light.Get()->diffuse, d, sizeof d), 0);
    EXPECT_EQ(std::memcmp(light.Get()->specular, s, sizeof s), 0);
    EXPECT_EQ(light.Get()->range, 12.5f);

    Vorn::Light copy(6, 0);
    copy = light;
    // The copy started with index 6 and type 0. Equal bytes show that assignment copies the index
    // and type too, not only the colours.
    EXPECT_EQ(std::memcmp(copy.Get(), light.Get(), sizeof(LIGHT)), 0);
}

std::unique_ptr<char[]> WriteOf(Vorn::Materiel& material)
{
    // The buffer from Write is handed to a unique_ptr<char[]>, which releases it with delete[]
    // when the text goes out of scope.
    return std::unique_ptr<char[]>(material.Write());
}

TEST(Materiel, DefaultsAndText)
{
    Vorn::Materiel material;
    EXPECT_EQ(material.Pow(), 5.0f);
    // Specular and emissive alphas default to 1 even though Write never prints them.
    EXPECT_EQ(material.Spe()[3], 1.0f);
    EXPECT_EQ(material.Emi()[3], 1.0f);
    // Every number is printed with six decimals. Ambient and diffuse give four channels, specular
    // and emissive give three, and the last line has no newline.
    EXPECT_STREQ(WriteOf(material).get(),
                 "amb : r:1.000000 g:1.000000 b:1.000000 a:1.000000\n"
                 "diff : r:1.000000 g:1.000000 b:1.000000 a:1.000000\n"
                 "spec : r:0.000000 g:0.000000 b:0.000000\n"
                 "emi : r:0.000000 g:0.000000 b:0.000000\n"
                 "power : p:5.000000");

    // Alpha of specular and emissive is not printed; each colour goes to its line.
    float a[4] = {0.5f, 0.25f, 0.125f, 0.0f}, s[4] = {0.75f, 0.5f, 0.25f, 0.5f},
          e[4] = {0.1f, 0.2f, 0.3f, 0.9f};
    material.Ambient(a);
    material.Specular(s);
    material.Emissive(e);
    material.Power(64.0f);
    EXPECT_STREQ(WriteOf(material).get(),
                 "amb : r:0.500000 g:0.250000 b:0.125000 a:0.000000\n"
                 "diff : r:1.000000 g:1.000000 b:1.000000 a:1.000000\n"
                 "spec : r:0.750000 g:0.500000 b:0.250000\n"
                 "emi : r:0.100000 g:0.200000 b:0.300000\n"
                 "power : p:64.000000");
}

TEST(Materiel, WriteStaysInsideItsBufferWhateverTheNumbers)
{
    // Fifteen numbers of forty digits each need about 750 bytes.
    const float values[] = {FLT_MAX, -FLT_MAX, 1e30f};
    // Every one of the fifteen numbers takes the same value. FLT_MAX, its negative with the extra
    // minus sign, and 1e30 each make the full text far longer than the buffer.
    for (float v : values) {
        Vorn::Materiel material;
        float c[4] = {v, v, v, v};
        material.Ambient(c);
        material.Diffuse(c);
        material.Specular(c);
        material.Emissive(c);
        material.Power(v);
        auto text = WriteOf(material);
        const std::size_t length = std::strlen(text.get());
        EXPECT_EQ(length, 254u) << "cut at the end of the 255-byte buffer";
        // The start of the text is kept, so the cut falls on the tail.
        EXPECT_EQ(std::string(text.get(), 8), "amb : r:");
    }
}

TEST(Materiel, AssignmentCopiesColoursWithAlphaAndPower)
{
    Vorn::Materiel source;
    float a[4] = {0.1f, 0.2f, 0.3f, 0.4f}, d[4] = {0.5f, 0.6f, 0.7f, 0.8f},
          s[4] = {0.9f, 0.8f, 0.7f, 0.6f}, e[4] = {0.3f, 0.2f, 0.1f, 0.05f};
    source.Ambient(a);
    source.Diffuse(d);
    source.Specular(s);
    source.Emissive(e);
    source.Power(17.5f);
    Vorn::Materiel target;
    target = source;
    // All 68 bytes must match, including alphas and power.
    EXPECT_EQ(std::memcmp(target.Set(), source.Set(), sizeof(MATERIEL)), 0);
    EXPECT_EQ(target.Pow(), 17.5f);
    // The emissive alpha is copied even though Write never prints it.
    EXPECT_EQ(target.Emi()[3], 0.05f);
}

} // namespace

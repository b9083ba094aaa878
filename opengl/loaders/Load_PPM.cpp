// PPM files (P6 and P3): decoded to RGB, uploaded with mipmaps, top row at t = 0.
#include <Vorn/OpenGL/TextureGL.h>

#include "PpmDecoder.h"
#include "Upload.h"

#include <VornWin32/win32.h>

long TextureGL::Load_PPM(const char* fileName, unsigned int* texture)
{
    using namespace Vorn::Decode;
    auto fail = [fileName](const char* text) {
        MessageBoxA(nullptr, WithFileName(text, fileName).c_str(), "Erreur", MB_OK | MB_ICONWARNING);
        return E_FAIL;
    };
    std::vector<uint8_t> file;
    if (!ReadFileBytes(fileName, file))
        return fail("Ce fichier: %s n'existe pas. Load_Ppm");
    Pixels pixels;
    switch (DecodePPM(file.data(), file.size(), pixels)) {
    case Result::Ok:
        break;
    case Result::Truncated:
        return fail("Ce fichier: %s est incomplet. Load_Ppm");
    case Result::TooLarge:
    case Result::OutOfMemory:
        return fail("Ce fichier: %s est trop grand. Load_Ppm");
    default: // another magic, or a header that is not one
        return fail("Ce fichier: %s n'est pas un .ppm. Load_Ppm");
    }
    std::vector<uint8_t>().swap(file);
    UploadMipmapped(texture, pixels);
    return 0;
}

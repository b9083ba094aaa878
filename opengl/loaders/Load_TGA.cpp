// TGA files: decoded to RGBA, uploaded with mipmaps, rows in file order.
#include <Vorn/OpenGL/TextureGL.h>

#include "TgaDecoder.h"
#include "Upload.h"

#include <VornWin32/win32.h>

long TextureGL::Load_TGA(const char* fileName, unsigned int* texture)
{
    using namespace Vorn::Decode;
    std::vector<uint8_t> file;
    Pixels pixels;
    if (!ReadFileBytes(fileName, file) ||
        DecodeTGA(file.data(), file.size(), pixels) != Result::Ok) {
        MessageBoxA(nullptr, WithFileName("Erreur %s. Load_TGA", fileName).c_str(), "Erreur",
                    MB_OK | MB_ICONWARNING);
        return E_FAIL;
    }
    std::vector<uint8_t>().swap(file);
    UploadMipmapped(texture, pixels);
    return 0;
}

// The DIB reader on the image library: its record, its status codes and its
// message boxes.
#include <VornWin32/dib.h>
#include <VornWin32/win32.h>

#include <Vorn/Image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void show(const std::string& text)
{
    MessageBoxA(GetActiveWindow(), text.c_str(), "Error", MB_OK);
}

DIBStatus statusOf(Vorn::Image::Result result)
{
    using Vorn::Image::Result;
    switch (result) {
    case Result::Ok: return DIB_OK;
    case Result::CannotRead:
    case Result::WrongFormat: return DIB_UNKNOWN_FORMAT;
    case Result::TooLarge:
    case Result::OutOfMemory: return DIB_OUT_OF_MEMORY;
    default: return DIB_CONVERSION_ERROR;
    }
}

// The decoded pixels become the record's malloc'ed block, bottom row first
// as the decoder delivers them.
DIBImage* recordOf(Vorn::Image::Decoded& decoded)
{
    auto* image = static_cast<DIBImage*>(std::malloc(sizeof(DIBImage)));
    if (!image)
        return nullptr;
    image->width = decoded.width;
    image->height = decoded.height;
    image->data = decoded.data.release();
    return image;
}

} // namespace

DIBStatus DecodeDIB(const unsigned char* bytes, size_t size, DIBImage** result)
{
    if (!result)
        return DIB_CONVERSION_ERROR;
    *result = nullptr;
    Vorn::Image::Decoded decoded;
    const DIBStatus status = statusOf(Vorn::Image::DecodeBMP(bytes, size, decoded));
    if (status != DIB_OK)
        return status;
    *result = recordOf(decoded);
    return *result ? DIB_OK : DIB_OUT_OF_MEMORY;
}

DIBImage* LoadDIBImage(LPCSTR fileName)
{
    using Vorn::Image::Result;
    Vorn::Image::Decoded decoded;
    const Result result = Vorn::Image::LoadBMP(fileName, decoded);
    DIBImage* image = result == Result::Ok ? recordOf(decoded) : nullptr;
    if (image)
        return image;
    if (result == Result::CannotRead) {
        show(std::string("Failed to open DIB file ") + (fileName ? fileName : "(null)") + ".\n");
    } else {
        switch (result == Result::Ok ? DIB_OUT_OF_MEMORY : statusOf(result)) {
        case DIB_UNKNOWN_FORMAT: show("Unknown DIB file format."); break;
        case DIB_OUT_OF_MEMORY: show("Out of memory."); break;
        default: show("Image file conversion error."); break;
        }
    }
    // The box's text is fixed; the decoder's own reason goes beside it.
    std::fprintf(stderr, "LoadDIBImage: %s: %s\n", fileName ? fileName : "(null)",
                 result == Result::Ok ? "out of memory" : decoded.reason.c_str());
    return nullptr;
}

// Any bytes through the PNG decoder, both transparency modes.
#include <GL/glpng.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int trans : {PNG_ALPHA, PNG_SOLID}) {
        pngImage image;
        if (pngDecode(data, size, trans, 1024, &image)) {
            // Touch every byte the decoder claims to have written.
            const size_t bytes = static_cast<size_t>(image.Width) * image.Height * image.Components;
            volatile unsigned sum = 0;
            for (size_t i = 0; i < bytes; ++i)
                sum = sum + image.Data[i];
            pngFree(&image);
        }
    }
    return 0;
}

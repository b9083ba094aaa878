// Any bytes as a bitmap file: the reader must stay inside the input and, on
// success, deliver exactly width x height 24-bit pixels.
#include <VornWin32/dib.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DIBImage* image = nullptr;
    if (DecodeDIB(data, size, &image) == DIB_OK) {
        if (!image || image->width < 1 || image->height < 1 || !image->data)
            std::abort();
        // The last byte must be there.
        volatile unsigned char sink = image->data[size_t(image->width) * image->height * 3 - 1];
        (void)sink;
        std::free(image->data);
        std::free(image);
    }
    return 0;
}

// PNG bytes to 8-bit RGB or RGBA pixels, on libpng. No GL here.
#include <GL/glpng.h>

#include <png.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned int kDefaultMaxSide = 16384;
constexpr double kDisplayGamma = 2.2;

struct Source {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

// A short read is an error, never a read past the buffer.
void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "read past the end of the data");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// 2.2 / VIEWING_GAMMA when it holds a positive number, else 2.2.
double displayGamma()
{
    const char* text = std::getenv("VIEWING_GAMMA");
    double viewing = 0;
    if (text && std::sscanf(text, "%lf", &viewing) == 1 && viewing > 0 && viewing < 1e6)
        return kDisplayGamma / viewing;
    return kDisplayGamma;
}

// Everything setjmp may come back to lives here, out of registers.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
};

bool decodeInto(Decoder* d, Source* source, int trans, unsigned int maxSide,
                pngImage* image)
{
    if (setjmp(png_jmpbuf(d->png)))
        return false;

    png_set_read_fn(d->png, source, readFromMemory);
    png_set_user_limits(d->png, maxSide, maxSide);
    png_read_info(d->png, d->info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(d->png, d->info, &width, &height, &depth, &colorType, &interlace, nullptr,
                 nullptr);

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(d->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d->png);
    if (png_get_valid(d->png, d->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d->png);
    if (depth == 16)
        png_set_scale_16(d->png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(d->png);
    if (trans == PNG_SOLID)
        png_set_strip_alpha(d->png);
    double fileGamma = 0;
    if (png_get_gAMA(d->png, d->info, &fileGamma) && fileGamma > 0)
        png_set_gamma(d->png, displayGamma(), fileGamma);
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);

    const unsigned components = png_get_channels(d->png, d->info);
    const size_t rowBytes = png_get_rowbytes(d->png, d->info);
    if ((components != 3 && components != 4) || png_get_bit_depth(d->png, d->info) != 8 ||
        rowBytes != static_cast<size_t>(width) * components)
        png_error(d->png, "unexpected layout after the transforms");
    // height is at most maxSide, so the row table cannot overflow.
    if (height == 0 || rowBytes > SIZE_MAX / height)
        png_error(d->png, "image too large");

    d->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!d->pixels || !d->rows)
        png_error(d->png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        d->rows[y] = d->pixels + static_cast<size_t>(y) * rowBytes;
    png_read_image(d->png, d->rows);

    image->Width = width;
    image->Height = height;
    image->Depth = static_cast<unsigned>(depth);
    image->Components = components;
    image->Data = d->pixels;
    d->pixels = nullptr;
    return true;
}

} // namespace

extern "C" int pngDecode(const void* data, size_t size, int trans, unsigned int maxSide,
                         pngImage* image)
{
    if (!image)
        return 0;
    std::memset(image, 0, sizeof *image);
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return 0;
    if (trans != PNG_ALPHA && trans != PNG_SOLID)
        return 0;
    if (maxSide == 0 || maxSide > kDefaultMaxSide)
        maxSide = kDefaultMaxSide;

    Decoder decoder;
    decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (decoder.png)
        decoder.info = png_create_info_struct(decoder.png);
    Source source{static_cast<const unsigned char*>(data), size, 0};
    bool ok = decoder.png && decoder.info && decodeInto(&decoder, &source, trans, maxSide, image);

    std::free(decoder.rows);
    std::free(decoder.pixels);
    png_destroy_read_struct(&decoder.png, decoder.info ? &decoder.info : nullptr, nullptr);
    if (!ok)
        std::memset(image, 0, sizeof *image);
    return ok ? 1 : 0;
}

extern "C" int pngDecodeFile(const char* filename, int trans, pngImage* image)
{
    if (!image)
        return 0;
    std::memset(image, 0, sizeof *image);
    if (!filename)
        return 0;
    FILE* file = std::fopen(filename, "rb");
    if (!file)
        return 0;
    unsigned char* bytes = nullptr;
    size_t size = 0, capacity = 0;
    bool readOk = true;
    for (;;) {
        if (size == capacity) {
            size_t grown = capacity ? capacity * 2 : 65536;
            if (grown < capacity) {
                readOk = false;
                break;
            }
            auto* more = static_cast<unsigned char*>(std::realloc(bytes, grown));
            if (!more) {
                readOk = false;
                break;
            }
            bytes = more;
            capacity = grown;
        }
        size_t got = std::fread(bytes + size, 1, capacity - size, file);
        size += got;
        if (got == 0)
            break;
    }
    if (std::ferror(file))
        readOk = false;
    std::fclose(file);
    int ok = readOk ? pngDecode(bytes, size, trans, 0, image) : 0;
    std::free(bytes);
    return ok;
}

extern "C" void pngFree(pngImage* image)
{
    if (!image)
        return;
    std::free(image->Data);
    std::memset(image, 0, sizeof *image);
}

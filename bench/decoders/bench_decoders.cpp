// Decode-only throughput, in bytes of decoded pixels per second, on generated
// 1024 x 1024 files held in memory. Each pair decodes the same bytes to the
// same number of channels; allocation of the result is part of the work on
// both sides.
#include <VornBench/Images.h>

#include <GL/glpng.h>
#include <Vorn/Image.h>
#include <VornWin32/dib.h>

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#if VORN_BENCH_SPNG
#include <spng.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// Every generated file comes from a picture with this side, so an RGB decode is 1024 * 1024 * 3 =
// 3,145,728 bytes and an RGBA one is 4,194,304.
constexpr int kSide = 1024;

// The first eight files are encodings of the one shared picture. PngPhoto through Png16 come from
// EncodePNGKind, which is not given that picture.
enum class File { TgaRaw, TgaRle, PpmP6, PpmP3, Bmp, Jpeg, Png, Dds, PngPhoto, PngFlat, PngPalette, PngGrey, Png16 };

// Encodes each file on first request and keeps it in a function-local map. Each benchmark calls
// this before its timing loop, so the encode is never timed. The returned reference stays valid
// when other files are added, because std::map does not move its elements on insert.
const std::vector<uint8_t>& bytesOf(File f)
{
    // Built once, on the first call for any file; every encoder below reads this same picture.
    static const VornBench::Picture picture = VornBench::MakePicture(kSide, kSide);
    static std::map<File, std::vector<uint8_t>> files;
    auto it = files.find(f);
    if (it != files.end())
        return it->second;
    std::vector<uint8_t> b;
    // There is no default: every File has a case, so b is never left empty by a missing case.
    switch (f) {
    case File::TgaRaw: b = VornBench::EncodeTGA(picture, false); break;
    case File::TgaRle: b = VornBench::EncodeTGA(picture, true); break;
    case File::PpmP6: b = VornBench::EncodePPM(picture, true); break;
    case File::PpmP3: b = VornBench::EncodePPM(picture, false); break;
    case File::Bmp: b = VornBench::EncodeBMP(picture); break;
    case File::Jpeg: b = VornBench::EncodeJPEG(picture, 90); break;
    case File::Png: b = VornBench::EncodePNG(picture, true); break;
    case File::Dds: b = VornBench::EncodeDDS(picture); break;
    case File::PngPhoto: b = VornBench::EncodePNGKind(VornBench::PngKind::Photo); break;
    case File::PngFlat: b = VornBench::EncodePNGKind(VornBench::PngKind::Flat); break;
    case File::PngPalette: b = VornBench::EncodePNGKind(VornBench::PngKind::Palette); break;
    case File::PngGrey: b = VornBench::EncodePNGKind(VornBench::PngKind::Grey); break;
    case File::Png16: b = VornBench::EncodePNGKind(VornBench::PngKind::Deep); break;
    }
    // Stores the bytes and returns the stored vector rather than the local one, which has been
    // moved from.
    return files[f] = std::move(b);
}

// Bytes processed are iterations times the decoded size of the last pass; the input never changes,
// so that size is the same on every pass. The file_bytes counter records the encoded size beside
// it. Sides that stop with SkipWithError never reach this.
void finish(benchmark::State& state, File f, size_t decodedBytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(decodedBytes));
    state.counters["file_bytes"] = double(bytesOf(f).size());
}

// ---- ours ----

void OursTGA(benchmark::State& state, File f)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        // Declared inside the loop, so the result's allocation and release are timed on every
        // pass, as on the other sides.
        Vorn::Image::Decoded p;
        if (Vorn::Image::DecodeTGA(b.data(), b.size(), p) != Vorn::Image::Result::Ok) {
            state.SkipWithError("DecodeTGA failed");
            return;
        }
        out = p.data.size();
        // Keeps the decoded buffer observable, so the decode cannot be optimised away.
        benchmark::DoNotOptimize(p.data.data());
    }
    finish(state, f, out);
}

// The P3 file is registered for this side only, so it has no pair in the report.
void OursPPM(benchmark::State& state, File f)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        Vorn::Image::Decoded p;
        if (Vorn::Image::DecodePPM(b.data(), b.size(), p) != Vorn::Image::Result::Ok) {
            state.SkipWithError("DecodePPM failed");
            return;
        }
        out = p.data.size();
        benchmark::DoNotOptimize(p.data.data());
    }
    finish(state, f, out);
}

void OursBMP(benchmark::State& state, File f)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        DIBImage* image = nullptr;
        // A null image is treated as a failure even when the status is DIB_OK.
        if (DecodeDIB(b.data(), b.size(), &image) != DIB_OK || !image) {
            state.SkipWithError("DecodeDIB failed");
            return;
        }
        // Counted as three bytes per pixel, the channel count stb is asked for on this file, so
        // both sides report the same figure.
        out = size_t(image->width) * size_t(image->height) * 3;
        benchmark::DoNotOptimize(image->data);
        // The pixels and then the struct are released inside the loop, so freeing is part of each
        // timed pass.
        std::free(image->data);
        std::free(image);
    }
    finish(state, f, out);
}

// DXT blocks go to GL as stored: the decode step is the header read, the
// level layout and the copy of the levels. Bytes are those of the levels.
void OursDDS(benchmark::State& state, File f)
{
    // Registered in microseconds rather than milliseconds, since no pixels are decoded here.
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        Vorn::Image::Decoded image;
        if (Vorn::Image::DecodeDDS(b.data(), b.size(), image) != Vorn::Image::Result::Ok) {
            state.SkipWithError("DecodeDDS failed");
            return;
        }
        // Reset on every pass, because the loop below adds to it.
        out = 0;
        // Only the level sizes are counted, not image.data, which matches the bytes the comment
        // above describes.
        for (const auto& level : image.levels)
            out += level.size;
        benchmark::DoNotOptimize(image.data.data());
    }
    finish(state, f, out);
}

void OursJPEG(benchmark::State& state, File f)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        Vorn::Image::Decoded image;
        if (Vorn::Image::DecodeJPEG(b.data(), b.size(), image) != Vorn::Image::Result::Ok) {
            state.SkipWithError("DecodeJPEG failed");
            return;
        }
        out = image.data.size();
        benchmark::DoNotOptimize(image.data.data());
    }
    finish(state, f, out);
}

void OursPNG(benchmark::State& state, File f)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        pngImage image;
        // PNG_ALPHA and 0 are passed as they stand. The channel count comes back in
        // image.Components, and the byte count is taken from it.
        if (!pngDecode(b.data(), b.size(), PNG_ALPHA, 0, &image)) {
            state.SkipWithError("pngDecode failed");
            return;
        }
        // For RGBA output this is 1024 * 1024 * 4 = 4,194,304.
        out = size_t(image.Width) * image.Height * image.Components;
        benchmark::DoNotOptimize(image.Data);
        pngFree(&image);
    }
    finish(state, f, out);
}

// ---- stb_image ----

void Stb(benchmark::State& state, File f, int channels)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        // stb takes the length as an int, hence the cast.
        stbi_uc* p = stbi_load_from_memory(b.data(), int(b.size()), &w, &h, &n, channels);
        if (!p) {
            state.SkipWithError(stbi_failure_reason());
            return;
        }
        // Counted from the requested channels, not from n, so it matches the buffer stb returns.
        out = size_t(w) * size_t(h) * size_t(channels);
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    finish(state, f, out);
}

// ---- the libraries called directly: the least a loader can cost ----

struct JpegErrors {
    // Must stay the first member: cinfo.err points at it, and the handler below casts that pointer
    // back to the whole JpegErrors.
    jpeg_error_mgr standard;
    std::jmp_buf back;
};

void DirectJPEG(benchmark::State& state, File f)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        JpegErrors errors;
        // jpeg_std_error fills in the default handlers; error_exit is replaced right after.
        cinfo.err = jpeg_std_error(&errors.standard);
        // The default error_exit ends the process. This one longjmps back to the setjmp below
        // instead, so a failed decode becomes a skipped benchmark.
        errors.standard.error_exit = [](j_common_ptr c) {
            std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->back, 1);
        };
        // setjmp returns 0 when first called. It returns nonzero only when error_exit jumps back
        // here, and then the decoder is torn down and the run is skipped.
        if (setjmp(errors.back)) {
            jpeg_destroy_decompress(&cinfo);
            state.SkipWithError("libjpeg failed");
            return;
        }
        jpeg_create_decompress(&cinfo);
        // Reads straight from the cached bytes with no copy.
        jpeg_mem_src(&cinfo, b.data(), static_cast<unsigned long>(b.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // For RGB output this is 1024 * 3 = 3072 bytes per row.
        const size_t row = size_t(cinfo.output_width) * cinfo.output_components;
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[row * cinfo.output_height]);
        // One scanline per call. libjpeg advances output_scanline, and that value places each row
        // in the buffer.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW r = pixels.get() + cinfo.output_scanline * row;
            jpeg_read_scanlines(&cinfo, &r, 1);
        }
        out = row * cinfo.output_height;
        // The decoder is set up and torn down on every pass, so its setup cost is timed like the
        // other loaders'.
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
    finish(state, f, out);
}

// A read cursor over the in-memory file; at counts the bytes handed to libpng so far.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void DirectPNG(benchmark::State& state, File f)
{
    const auto& b = bytesOf(f);
    size_t out = 0;
    for (auto _ : state) {
        // No error callbacks are given, so libpng's errors land on the setjmp below.
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        PngSource source{b.data(), b.size(), 0};
        std::unique_ptr<unsigned char[]> pixels;
        std::unique_ptr<png_bytep[]> rows;
        // Set before any libpng call that can raise an error, including the short read in the
        // callback.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            return;
        }
        // A custom reader is needed because libpng's default input is a FILE*, and the file here
        // is held in memory.
        png_set_read_fn(png, &source, [](png_structp p, png_bytep o, size_t n) {
            auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
            // at never exceeds size, so size - at cannot wrap. Compared this way, no at + n
            // overflow is possible. png_error does not return.
            if (n > s->size - s->at)
                png_error(p, "short");
            std::memcpy(o, s->data + s->at, n);
            s->at += n;
        });
        png_read_info(png, info);
        // The same 8-bit RGB or RGBA the other sides give.
        png_set_palette_to_rgb(png);
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_tRNS_to_alpha(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        // Without this call, rowbytes would describe the file's own rows. For example, a 16-bit
        // RGB row 1024 pixels wide is 6144 bytes in the file but 3072 after png_set_scale_16.
        png_read_update_info(png, info);
        const png_uint_32 h = png_get_image_height(png, info);
        const size_t row = png_get_rowbytes(png, info);
        pixels.reset(new unsigned char[row * h]);
        // One contiguous buffer, with a table of row pointers into it, which is the form
        // png_read_image takes.
        rows.reset(new png_bytep[h]);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = pixels.get() + y * row;
        png_read_image(png, rows.get());
        out = row * h;
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
    finish(state, f, out);
}

#if VORN_BENCH_SPNG
// libspng, the other PNG library Debian carries, with the same channels.
void DirectSPNG(benchmark::State& state, File f, int channels)
{
    const auto& b = bytesOf(f);
    // 4 selects RGBA8; any other value gives RGB8.
    const int format = channels == 4 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    size_t out = 0;
    for (auto _ : state) {
        // A new context on every pass, so its creation is timed.
        spng_ctx* ctx = spng_ctx_new(0);
        size_t size = 0;
        // Each spng call returns 0 on success, so any nonzero result ends the run; the || stops at
        // the first failure.
        if (!ctx || spng_set_png_buffer(ctx, b.data(), b.size()) ||
            spng_decoded_image_size(ctx, format, &size)) {
            spng_ctx_free(ctx);
            state.SkipWithError("libspng failed");
            return;
        }
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[size]);
        // SPNG_DECODE_TRNS applies the file's transparency chunk, as png_set_tRNS_to_alpha does on
        // the libpng side.
        if (spng_decode_image(ctx, pixels.get(), size, format, SPNG_DECODE_TRNS)) {
            spng_ctx_free(ctx);
            state.SkipWithError("libspng failed");
            return;
        }
        spng_ctx_free(ctx);
        out = size;
        benchmark::DoNotOptimize(pixels.get());
    }
    finish(state, f, out);
}
#endif

// Google Benchmark names: "<pair>:<side>", which the report pairs up.
struct Registrar {
    // As a namespace-scope object, this is constructed before main, so every benchmark is
    // registered before BENCHMARK_MAIN runs them.
    Registrar()
    {
        // Every benchmark added through this helper reports in milliseconds.
        auto add = [](const char* name, auto fn) {
            benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
        };
        add("decode.tga_raw:vorn", [](benchmark::State& s) { OursTGA(s, File::TgaRaw); });
        add("decode.tga_raw:stb", [](benchmark::State& s) { Stb(s, File::TgaRaw, 4); });
        add("decode.tga_rle:vorn", [](benchmark::State& s) { OursTGA(s, File::TgaRle); });
        add("decode.tga_rle:stb", [](benchmark::State& s) { Stb(s, File::TgaRle, 4); });
        add("decode.ppm_p6:vorn", [](benchmark::State& s) { OursPPM(s, File::PpmP6); });
        add("decode.ppm_p6:stb", [](benchmark::State& s) { Stb(s, File::PpmP6, 3); });
        // There is no stb entry for P3, so this name stands alone.
        add("decode.ppm_p3:vorn", [](benchmark::State& s) { OursPPM(s, File::PpmP3); });
        add("decode.bmp:vorn", [](benchmark::State& s) { OursBMP(s, File::Bmp); });
        add("decode.bmp:stb", [](benchmark::State& s) { Stb(s, File::Bmp, 3); });
        // Registered without the helper so that this one can report in microseconds.
        benchmark::RegisterBenchmark("decode.dds:vorn", [](benchmark::State& s) { OursDDS(s, File::Dds); })
            ->Unit(benchmark::kMicrosecond);
        add("decode.jpeg:vorn", [](benchmark::State& s) { OursJPEG(s, File::Jpeg); });
        add("decode.jpeg:libjpeg", [](benchmark::State& s) { DirectJPEG(s, File::Jpeg); });
        add("decode.jpeg:stb", [](benchmark::State& s) { Stb(s, File::Jpeg, 3); });
        add("decode.png:vorn", [](benchmark::State& s) { OursPNG(s, File::Png); });
        add("decode.png:libpng", [](benchmark::State& s) { DirectPNG(s, File::Png); });
        add("decode.png:stb", [](benchmark::State& s) { Stb(s, File::Png, 4); });
#if VORN_BENCH_SPNG
        add("decode.png:spng", [](benchmark::State& s) { DirectSPNG(s, File::Png, 4); });
#endif
        // The channel count goes only to stb and libspng; the vorn and libpng sides choose their
        // own output channels.
        const struct {
            const char* name;
            File file;
            int channels;
        } pngSet[] = {
            {"decode.png_photo", File::PngPhoto, 3}, {"decode.png_flat", File::PngFlat, 4},
            {"decode.png_palette", File::PngPalette, 3}, {"decode.png_grey", File::PngGrey, 3},
            {"decode.png_16bit", File::Png16, 3},
        };
        for (const auto& p : pngSet) {
            // Copied into locals so each lambda captures its own values by copy and does not refer
            // to the array, which ends with this constructor.
            const File f = p.file;
            const int channels = p.channels;
            // The string is a temporary; Google Benchmark keeps its own copy of the name.
            add((std::string(p.name) + ":vorn").c_str(), [f](benchmark::State& s) { OursPNG(s, f); });
            add((std::string(p.name) + ":libpng").c_str(), [f](benchmark::State& s) { DirectPNG(s, f); });
            add((std::string(p.name) + ":stb").c_str(),
                [f, channels](benchmark::State& s) { Stb(s, f, channels); });
#if VORN_BENCH_SPNG
            add((std::string(p.name) + ":spng").c_str(),
                [f, channels](benchmark::State& s) { DirectSPNG(s, f, channels); });
#endif
        }
    }
} registrar;

} // namespace

// Defines main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();

/// \file
/// Image files to pixels, for every back-end: BMP, TGA, PPM, JPEG, PNG and DDS.
/// No graphics API and no stdio here: bytes or a file name in, a Decoded image
/// out, or a Result and a reason saying why not.
///
/// Limits, the same for every format:
///  - kMaxPixels: no image (a DDS: its top level) of more pixels is decoded.
///  - Files are read only when they are regular files, signature first, and at
///    most kMaxFileBytes of them.
///  - A format whose data length the header fixes (raw BMP, TGA, PPM rasters)
///    is checked against the file before anything is allocated. A P6 raster
///    may lack at most kMaxFillBytes, or as many bytes as it has (read as 255).
///  - Compressed data is capped by the most its format can expand: PNG's
///    inflated rows may be at most kMaxDeflateRatio times the file, a JPEG may
///    claim at most kMaxJpegPixelsPerByte pixels per byte of file, and an RLE
///    bitmap at most kMaxRlePixelsPerByte pixels per byte of its run data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn {
/// Image files to pixels: decoders of BMP, TGA, PPM, JPEG, PNG and DDS that
/// link no graphics API.
namespace Image {

/// Most pixels decoded from one image (a DDS: its top level): 8192 x 8192.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
/// Most bytes read from one file.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;
/// Most bytes a P6 raster may lack and still decode (read as 255).
constexpr uint64_t kMaxFillBytes = uint64_t(1) << 16;
/// Most a PNG's inflated rows may outweigh the file: deflate's own bound.
constexpr uint64_t kMaxDeflateRatio = 1032;
/// Most pixels a JPEG may claim per byte of file.
constexpr uint64_t kMaxJpegPixelsPerByte = 1024;
/// Most pixels an RLE bitmap may claim per byte of run data (a 2-byte run gives at most 255).
constexpr uint64_t kMaxRlePixelsPerByte = 128;

/// The file formats read here.
enum class Format { Unknown, BMP, TGA, PPM, JPEG, PNG, DDS };

/// How a decode or a load ended.
enum class Result {
    Ok,          ///< decoded
    CannotRead,  ///< missing, not a regular file, or a read error
    WrongFormat, ///< not this format at all (signature)
    Unsupported, ///< a variant not read here (DDS FourCC, TGA type, JPEG colour space...)
    Malformed,   ///< header values or data that cannot describe an image
    Truncated,   ///< the data ends before the image does
    TooLarge,    ///< over one of the limits above
    OutOfMemory, ///< an allocation failed
};

/// Block-compressed data kept as stored (DDS).
enum class Compression { None, DXT1, DXT3, DXT5 };

/// Bytes owned with malloc, so that a C API can hand them on (release) and
/// free() them. resize leaves new bytes uninitialised.
class Buffer {
public:
    /// Empty, owning nothing.
    Buffer() = default;
    /// Not copyable: one owner per block.
    Buffer(const Buffer&) = delete;
    /// Not copyable: one owner per block.
    Buffer& operator=(const Buffer&) = delete;
    /// Takes other's bytes, leaving it empty.
    Buffer(Buffer&& other) noexcept;
    /// Frees its own bytes and takes other's, leaving it empty.
    Buffer& operator=(Buffer&& other) noexcept;
    /// Frees the bytes.
    ~Buffer();

    /// Sets the size, keeping the bytes that fit; false (and unchanged) when memory runs out.
    bool resize(size_t size);
    /// Frees the bytes; the buffer is then empty.
    void clear();
    /// Hands the bytes to the caller, who now frees them with free(); the buffer is then empty.
    uint8_t* release();
    ///@{
    /// The first byte; null when empty.
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    ///@}
    /// Bytes held.
    size_t size() const { return size_; }
    /// Whether no bytes are held.
    bool empty() const { return size_ == 0; }
    ///@{
    /// Byte i, unchecked.
    uint8_t& operator[](size_t i) { return data_[i]; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    ///@}
    /// The first byte, for range loops.
    const uint8_t* begin() const { return data_; }
    /// One past the last byte, for range loops.
    const uint8_t* end() const { return data_ + size_; }
    /// A copy of the bytes.
    std::vector<uint8_t> vector() const { return std::vector<uint8_t>(begin(), end()); }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

/// One level of a block-compressed image: `size` bytes at `offset` in data.
struct Level {
    int width = 0;     ///< pixels across
    int height = 0;    ///< pixels down
    size_t offset = 0; ///< where its blocks start in Decoded::data
    size_t size = 0;   ///< bytes of its blocks
};

/// A decoded image: its pixels, or a DDS's compressed levels, and what the
/// decoder said on the way.
struct Decoded {
    Format format = Format::Unknown; ///< what the bytes were read as
    int width = 0;                   ///< of the picture (DDS: of the top level)
    int height = 0;                  ///< of the picture (DDS: of the top level)
    int channels = 0;                ///< bytes per pixel: 3 RGB, 4 RGBA; 0 when compressed
    int bitDepth = 0;                ///< bits per sample as the file stores them
    /// The first row of data is the bottom row of the picture: BMP always, TGA
    /// when its origin bit says so. Every other format comes top row first.
    bool bottomUp = false;
    /// Pixels packed row after row, `channels` bytes each, no padding; or, when
    /// compressed, the levels' blocks one after another.
    Buffer data;

    // DDS only.

    Compression compression = Compression::None; ///< DDS: how the blocks are compressed
    uint32_t linearSize = 0;                     ///< DDS: as the header says
    uint32_t mipMapCount = 0;                    ///< DDS: as the header says (0: one level)
    /// DDS: the levels that the buffer the header describes holds, top first.
    /// Fewer than mipMapCount when the later ones do not fit in it.
    std::vector<Level> levels;

    /// What the decoder said on the way, meant for the user (libjpeg's texts:
    /// its first warning and, on failure, its error).
    std::vector<std::string> messages;
    long warnings = 0;  ///< every warning, shown or not
    std::string reason; ///< why it failed, one line
};

/// Choices a caller can make about PNG and JPEG decoding, and a size bound.
struct Options {
    bool dropAlpha = false;      ///< PNG: 3 channels even when the file has alpha
    bool gamma = false;          ///< PNG: files with a gamma chunk are corrected for a display
                                 ///< gamma of 2.2, or 2.2 / VIEWING_GAMMA when set
    bool colourJpegOnly = false; ///< JPEG: refuse grey, CMYK and YCCK (Unsupported) before
                                 ///< decoding; otherwise they become RGB
    unsigned maxSide = 0;        ///< a caller's own bound on either side (0: none)
};

/// The format the bytes start with; Unknown for none. TGA has no signature, so
/// it is the answer for any other 18-byte header of a type TGA decoding reads
/// (colour-map type 0 or 1).
Format Sniff(const void* bytes, size_t size);
/// The format's name: "BMP", "TGA", "PPM", "JPEG", "PNG", "DDS" or "unknown".
const char* FormatName(Format format);
/// A short English text for a result, such as "truncated".
const char* Describe(Result result);

// Memory in, pixels out. `out` is reset first; on failure its data is empty
// and `reason` says why.

/// Decodes a BMP in memory; on failure out's data is empty and its reason says why.
Result DecodeBMP(const void* bytes, size_t size, Decoded& out);
/// Decodes a TGA in memory; on failure out's data is empty and its reason says why.
Result DecodeTGA(const void* bytes, size_t size, Decoded& out);
/// Decodes a PPM in memory; on failure out's data is empty and its reason says why.
Result DecodePPM(const void* bytes, size_t size, Decoded& out);
/// Decodes a JPEG in memory; on failure out's data is empty and its reason says why.
Result DecodeJPEG(const void* bytes, size_t size, Decoded& out, const Options& options = {});
/// Decodes a PNG in memory; on failure out's data is empty and its reason says why.
Result DecodePNG(const void* bytes, size_t size, Decoded& out, const Options& options = {});
/// Decodes a DDS in memory, keeping compressed levels as stored; on failure
/// out's data is empty and its reason says why.
Result DecodeDDS(const void* bytes, size_t size, Decoded& out);
/// Decodes whatever format Sniff finds; WrongFormat when it finds none.
Result Decode(const void* bytes, size_t size, Decoded& out, const Options& options = {});

// File in, pixels out: the file read as the limits above say, then decoded.

/// Reads and decodes a BMP file; on failure out's data is empty and its reason says why.
Result LoadBMP(const char* fileName, Decoded& out);
/// Reads and decodes a TGA file; on failure out's data is empty and its reason says why.
Result LoadTGA(const char* fileName, Decoded& out);
/// Reads and decodes a PPM file; on failure out's data is empty and its reason says why.
Result LoadPPM(const char* fileName, Decoded& out);
/// Reads and decodes a JPEG file; on failure out's data is empty and its reason says why.
Result LoadJPEG(const char* fileName, Decoded& out, const Options& options = {});
/// Reads and decodes a PNG file; on failure out's data is empty and its reason says why.
Result LoadPNG(const char* fileName, Decoded& out, const Options& options = {});
/// Reads and decodes a DDS file; on failure out's data is empty and its reason says why.
Result LoadDDS(const char* fileName, Decoded& out);
/// Reads a file and decodes whatever format Sniff finds in it.
Result Load(const char* fileName, Decoded& out, const Options& options = {});

/// Reads the whole of a regular file, at most kMaxFileBytes; `reason` on failure.
Result ReadFile(const char* fileName, Buffer& bytes, std::string& reason);

} // namespace Image
} // namespace Vorn

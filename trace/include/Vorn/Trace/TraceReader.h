/// \file
/// Vorn::Trace, a trace file read and checked, and its decoded records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn {

/// One decoded record of a trace; its pointers point into the Trace.
struct TraceCall {
    uint8_t op = 0;                ///< 1 to 69: the renderer's slot; above: the trace's own
    long long ints[10] = {};       ///< ints, unsigned longs and handle ids, in argument order
    int intCount = 0;              ///< how many of ints the call has
    float floats[10] = {};         ///< float arguments, in argument order
    int floatCount = 0;            ///< how many of floats the call has
    const uint8_t* data = nullptr; ///< data behind the pointer argument, if any
    size_t dataSize = 0;           ///< bytes at data
    bool hasData = false;          ///< false: the application passed null
    std::string text;              ///< string argument, or the file's name
    bool hasText = false;          ///< whether the call has a string or file argument
    uint32_t file = 0;             ///< file id of a file argument; 0: unreadable file
    // Results.
    long long result = 0;                ///< result: long, colour word or new handle id
    const uint8_t* resultData = nullptr; ///< result of GetMatrix: 16 floats
};

/// A whole trace, read and checked. Nothing is played while loading; a trace
/// that loads is safe to play.
class Trace {
public:
    /// Reads and checks a trace file. False, with Error() set, for a missing
    /// file, another format, a newer version, a truncated or a corrupt trace.
    bool Load(const std::string& path);
    /// The same from bytes in memory. Checksums can be skipped (the fuzzer
    /// does, to reach the records).
    bool Parse(const uint8_t* bytes, size_t size, bool verifyChecksums = true);

    /// Why the last Load or Parse failed, saying which and where.
    const std::string& Error() const { return error_; }
    /// Format version the trace was written with.
    uint32_t Version() const { return version_; }
    /// Name of the renderer that was recorded.
    const std::string& BackEnd() const { return backEnd_; }
    /// EndDraw calls recorded: the frames a replay shows.
    int Frames() const { return frames_; }
    /// Records in the trace.
    size_t Calls() const { return records_.size(); }
    /// Width given to the first Create (0 when there is none).
    int Width() const { return width_; }
    /// Height given to the first Create (0 when there is none).
    int Height() const { return height_; }

    /// Record i decoded (i < Calls()).
    TraceCall Call(size_t i) const;
    /// Contents of file id (1 up); null for an unknown id.
    const std::vector<uint8_t>* File(uint32_t id) const;
    /// One line describing record i, for listings.
    std::string Describe(size_t i) const;

private:
    struct Record {
        uint8_t op;
        size_t offset; // of the payload, in records_ bytes
        size_t size;
    };
    bool Fail(const std::string& why);
    bool Check();

    std::string error_;
    uint32_t version_ = 0;
    std::string backEnd_;
    int frames_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bytes_; // record bytes, chunk headers taken out
    std::vector<Record> records_;
    std::vector<std::vector<uint8_t>> files_;
};

} // namespace Vorn

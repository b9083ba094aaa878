#include <Vorn/Trace/TraceReader.h>

#include "Format.h"

#include <cstdio>
#include <cstring>

namespace Vorn {

using namespace TraceFormat;

namespace {

// Reads one record's items against its schema; every read is checked against
// the bytes that remain.
class Decoder {
public:
    Decoder(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}

    bool Varint(uint64_t& v)
    {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p_ == end_)
                return Fail("ends inside a number");
            uint8_t b = *p_++;
            if (shift == 63 && b > 1)
                return Fail("has a number wider than 64 bits");
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
        }
        return Fail("has a number wider than 64 bits");
    }
    bool Float(float& f)
    {
        if (end_ - p_ < 4)
            return Fail("ends inside a float");
        uint32_t bits = GetU32(p_);
        std::memcpy(&f, &bits, 4);
        p_ += 4;
        return true;
    }
    bool Data(const uint8_t*& data, size_t& size, bool& present)
    {
        // Set before anything can fail: callers read them on either path.
        present = false;
        size = 0;
        data = nullptr;
        uint64_t n;
        if (!Varint(n))
            return false;
        present = n != 0;
        if (!present)
            return true;
        if (n - 1 > uint64_t(end_ - p_))
            return Fail("has data longer than the record");
        size = size_t(n - 1);
        data = p_;
        p_ += size;
        return true;
    }
    bool Done() const { return p_ == end_; }
    bool Fail(const char* why)
    {
        why_ = why;
        return false;
    }
    const char* Why() const { return why_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    const char* why_ = "";
};

bool IsHandle(char c) { return c == 'v' || c == 'x' || c == 't' || c == 'p' || c == 'a'; }

const char* KindName(char c)
{
    switch (c) {
    case 'v': return "vertex buffer";
    case 'x': return "index buffer";
    case 't': return "texture";
    case 'p': return "program";
    default: return "parameter";
    }
}

// Operations that end a handle's life.
char Retires(uint8_t op)
{
    switch (op) {
    case OP_DELETE_VERTEX_BUFFER: return 'v';
    case OP_DELETE_INDEX_BUFFER: return 'x';
    case OP_DELETE_TEXTURE: return 't';
    case OP_SHADER_DESTROY_PROGRAM: return 'p';
    case OP_SHADER_DELETE_PARAM: return 'a';
    default: return 0;
    }
}

bool Decode(uint8_t op, const uint8_t* payload, size_t size, TraceCall& c, std::string& why)
{
    const char* schema = Schema(op);
    if (!schema) {
        why = "unknown operation " + std::to_string(op);
        return false;
    }
    c = TraceCall();
    c.op = op;
    Decoder d(payload, size);
    bool results = false;
    for (const char* s = schema; *s; ++s) {
        uint64_t v = 0;
        bool ok = true;
        if (*s == '>') {
            results = true;
            continue;
        }
        if (results) {
            if (*s == 'l') {
                ok = d.Varint(v);
                c.result = UnZigZag(v);
            } else if (*s == 'd') {
                const uint8_t* data = nullptr;
                size_t n = 0;
                bool present = false;
                ok = d.Data(data, n, present);
                if (ok && present && n != 64)
                    ok = d.Fail("has a matrix that is not 16 floats");
                c.resultData = present ? data : nullptr;
            } else { // unsigned long or a new handle id
                ok = d.Varint(v);
                c.result = (long long)v;
                if (ok && IsHandle(*s) && v > 0xFFFFFFFFu)
                    ok = d.Fail("has a handle id wider than 32 bits");
            }
        } else if (*s == 'i') {
            ok = d.Varint(v);
            long long x = UnZigZag(v);
            if (ok && (x < -2147483648ll || x > 2147483647ll))
                ok = d.Fail("has an int out of range");
            c.ints[c.intCount++] = x;
        } else if (*s == 'u' || IsHandle(*s)) {
            ok = d.Varint(v);
            if (ok && IsHandle(*s) && v > 0xFFFFFFFFu)
                ok = d.Fail("has a handle id wider than 32 bits");
            c.ints[c.intCount++] = (long long)v;
        } else if (*s == 'f') {
            ok = d.Float(c.floats[c.floatCount++]);
        } else if (*s == 'd') {
            ok = d.Data(c.data, c.dataSize, c.hasData);
        } else if (*s == 's' || *s == 'n') {
            if (*s == 'n') {
                ok = d.Varint(v);
                if (ok && v > 0xFFFFFFFFu)
                    ok = d.Fail("has a file id wider than 32 bits");
                c.file = uint32_t(v);
            }
            const uint8_t* text = nullptr;
            size_t n = 0;
            if (ok)
                ok = d.Data(text, n, c.hasText);
            if (ok && c.hasText) {
                if (std::memchr(text, 0, n))
                    ok = d.Fail("has a string with a zero byte inside");
                c.text.assign(reinterpret_cast<const char*>(text), n);
            }
        }
        if (!ok) {
            why = d.Why();
            return false;
        }
    }
    if (!d.Done()) {
        why = "has bytes left over after its arguments";
        return false;
    }
    return true;
}

std::string Hex(size_t v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%zu", v);
    return b;
}

} // namespace

bool Trace::Fail(const std::string& why)
{
    error_ = why;
    records_.clear();
    bytes_.clear();
    files_.clear();
    return false;
}

bool Trace::Load(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return Fail("cannot open " + path);
    std::vector<uint8_t> all;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        all.insert(all.end(), block, block + got);
    bool readError = std::ferror(f);
    std::fclose(f);
    if (readError)
        return Fail("cannot read " + path);
    if (!Parse(all.data(), all.size())) {
        error_ = path + ": " + error_;
        return false;
    }
    return true;
}

bool Trace::Parse(const uint8_t* in, size_t size, bool verifyChecksums)
{
    error_.clear();
    backEnd_.clear();
    frames_ = width_ = height_ = 0;
    version_ = 0;
    records_.clear();
    bytes_.clear();
    files_.clear();

    if (size < sizeof kMagic || std::memcmp(in, kMagic, sizeof kMagic) != 0)
        return Fail("not a Vorn trace (no VornTrac mark at the start)");
    if (size < kPreambleSize)
        return Fail("truncated trace: it ends inside its version number");
    version_ = GetU32(in + 8);
    if (version_ > kVersion)
        return Fail("trace version " + std::to_string(version_) +
                    " is newer than this reader, which reads version " +
                    std::to_string(kVersion) + " and older");
    if (version_ == 0)
        return Fail("corrupt trace: version 0 does not exist");

    bytes_.reserve(size);
    size_t pos = kPreambleSize;
    while (pos < size) {
        if (size - pos < kChunkHeaderSize)
            return Fail("truncated trace: it ends inside the chunk header at byte " + Hex(pos));
        const uint32_t length = GetU32(in + pos);
        const uint32_t crc = GetU32(in + pos + 4);
        if (length == 0)
            return Fail("corrupt trace: empty chunk at byte " + Hex(pos));
        if (length > size - pos - kChunkHeaderSize)
            return Fail("truncated trace: the chunk at byte " + Hex(pos) + " holds " +
                        std::to_string(length) + " bytes but only " +
                        std::to_string(size - pos - kChunkHeaderSize) + " follow");
        const uint8_t* chunk = in + pos + kChunkHeaderSize;
        if (verifyChecksums && Crc32(chunk, length) != crc)
            return Fail("corrupt trace: the checksum of the chunk at byte " + Hex(pos) +
                        " does not match its contents");
        const size_t base = bytes_.size();
        bytes_.insert(bytes_.end(), chunk, chunk + length);
        size_t at = 0;
        while (at < length) {
            const uint8_t op = chunk[at++];
            uint64_t n = 0;
            int shift = 0;
            bool done = false;
            while (at < length && shift < 35) {
                uint8_t b = chunk[at++];
                n |= uint64_t(b & 0x7F) << shift;
                shift += 7;
                if (!(b & 0x80)) {
                    done = true;
                    break;
                }
            }
            if (!done || n > length - at)
                return Fail("corrupt trace: record " + std::to_string(records_.size()) +
                            " runs past the end of its chunk (byte " + Hex(pos) + ")");
            records_.push_back(Record{op, base + at, size_t(n)});
            at += size_t(n);
        }
        pos += kChunkHeaderSize + length;
    }
    return Check();
}

bool Trace::Check()
{
    if (records_.empty())
        return Fail("truncated trace: nothing follows its version number");
    if (records_.front().op != OP_HEADER)
        return Fail("corrupt trace: it does not start with its header record");
    std::vector<char> live(1, 0); // kind of each handle id, 0 once deleted
    uint32_t nextFile = 1;
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        TraceCall c;
        std::string why;
        const std::string where =
            "record " + std::to_string(i) + " (" + OpName(r.op) + ")";
        if (!Decode(r.op, bytes_.data() + r.offset, r.size, c, why))
            return Fail("corrupt trace: " + where + " " + why);
        if (r.op == OP_HEADER) {
            if (i != 0)
                return Fail("corrupt trace: a second header at " + where);
            backEnd_ = c.text;
            continue;
        }
        if (r.op == OP_END) {
            if (i + 1 != records_.size())
                return Fail("corrupt trace: records follow the end mark at " + where);
            if (c.ints[0] != (long long)i || c.ints[1] != frames_)
                return Fail("corrupt trace: the end mark counts " + std::to_string(c.ints[0]) +
                            " records and " + std::to_string(c.ints[1]) + " frames, the trace has " +
                            std::to_string(i) + " and " + std::to_string(frames_));
            continue;
        }
        if (r.op == OP_FILE) {
            if (c.ints[0] != nextFile || !c.hasData)
                return Fail("corrupt trace: " + where + " is not file " + std::to_string(nextFile));
            files_.emplace_back(c.data, c.data + c.dataSize);
            ++nextFile;
            continue;
        }
        if (r.op == OP_END_DRAW)
            ++frames_;
        if (r.op == OP_CREATE && width_ == 0) {
            width_ = int(c.ints[0]);
            height_ = int(c.ints[1]);
        }
        // Handle arguments: live ids of the right kind.
        int item = 0;
        const char* schema = Schema(r.op);
        for (const char* s = schema; *s && *s != '>'; ++s) {
            if (*s == 'f' || *s == 'd' || *s == 's' || *s == 'n')
                continue;
            if (IsHandle(*s)) {
                long long id = c.ints[item];
                if (id != 0 && (size_t(id) >= live.size() || live[size_t(id)] != *s))
                    return Fail("corrupt trace: " + where + " uses handle id " +
                                std::to_string(id) + ", which is no live " + KindName(*s));
            }
            ++item;
        }
        if (c.file != 0 && c.file >= nextFile)
            return Fail("corrupt trace: " + where + " names file " + std::to_string(c.file) +
                        ", which the trace does not hold");
        if (c.hasData) {
            long long expected = ExpectedDataSize(r.op, c.ints, c.intCount, false);
            if (expected == -2 || (expected >= 0 && (long long)c.dataSize != expected))
                return Fail("corrupt trace: " + where + " carries " + std::to_string(c.dataSize) +
                            " bytes of data where its arguments call for " +
                            (expected < 0 ? std::string("none") : std::to_string(expected)));
        }
        // A new handle takes the next id.
        const char* results = std::strchr(schema, '>');
        if (results && IsHandle(results[1]) && c.result != 0) {
            if (c.result != (long long)live.size())
                return Fail("corrupt trace: " + where + " makes handle id " +
                            std::to_string(c.result) + " where " + std::to_string(live.size()) +
                            " comes next");
            live.push_back(results[1]);
        }
        if (Retires(r.op) && c.ints[0] != 0)
            live[size_t(c.ints[0])] = 0;
    }
    if (records_.back().op != OP_END)
        return Fail("truncated trace: no end mark after " + std::to_string(records_.size()) +
                    " records (" + std::to_string(frames_) + " whole frames)");
    return true;
}

TraceCall Trace::Call(size_t i) const
{
    TraceCall c;
    std::string why;
    if (i < records_.size())
        Decode(records_[i].op, bytes_.data() + records_[i].offset, records_[i].size, c, why);
    return c;
}

const std::vector<uint8_t>* Trace::File(uint32_t id) const
{
    return id >= 1 && id <= files_.size() ? &files_[id - 1] : nullptr;
}

std::string Trace::Describe(size_t i) const
{
    if (i >= records_.size())
        return "";
    TraceCall c = Call(i);
    std::string out = OpName(c.op);
    out += "(";
    int item = 0, fl = 0;
    bool first = true;
    const char* schema = Schema(c.op);
    auto sep = [&] {
        if (!first)
            out += ", ";
        first = false;
    };
    for (const char* s = schema; *s && *s != '>'; ++s) {
        sep();
        char b[64];
        if (*s == 'f') {
            std::snprintf(b, sizeof b, "%g", double(c.floats[fl++]));
            out += b;
        } else if (*s == 'd') {
            out += c.hasData ? std::to_string(c.dataSize) + " bytes" : "null";
        } else if (*s == 's') {
            out += c.hasText ? "\"" + c.text + "\"" : "null";
        } else if (*s == 'n') {
            out += (c.hasText ? "\"" + c.text + "\"" : "null") + " (file " +
                   std::to_string(c.file) + ")";
        } else if (IsHandle(*s)) {
            out += "#" + std::to_string(c.ints[item++]);
        } else if (*s == 'u' && c.op != OP_FILE) {
            std::snprintf(b, sizeof b, "0x%llx", (unsigned long long)c.ints[item++]);
            out += b;
        } else {
            out += std::to_string(c.ints[item++]);
        }
    }
    out += ")";
    if (const char* r = std::strchr(schema, '>')) {
        char b[64];
        if (IsHandle(r[1]))
            std::snprintf(b, sizeof b, " -> #%lld", c.result);
        else if (r[1] == 'd')
            std::snprintf(b, sizeof b, " -> %s", c.resultData ? "16 floats" : "nothing");
        else if (r[1] == 'u')
            std::snprintf(b, sizeof b, " -> 0x%llx", (unsigned long long)c.result);
        else
            std::snprintf(b, sizeof b, " -> %lld", c.result);
        out += b;
    }
    return out;
}

} // namespace Vorn

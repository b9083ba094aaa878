// JPEG bytes to RGB pixels on libjpeg (version-62 API), without GL: what
// Load_JPEG uploads, and what tests, fuzzers and benchmarks call alone.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "Image.h"

struct JpegImage {
    enum Status {
        Decoded,       // pixels hold the picture
        NotRGB,        // grey, CMYK, YCCK or unknown colour space: refused
        LibraryError,  // libjpeg gave up: its text is the last message
        TooLarge,      // more pixels than the caller allowed
        OutOfMemory,   // the pixel buffer could not be had
    };
    Status status = Decoded;
    unsigned int width = 0;
    unsigned int height = 0;
    Vorn::Decode::ByteBuffer pixels; // RGB, rows top to bottom, back to back
    // libjpeg's texts meant for the user, in order: the first warning of the
    // decompression and, on LibraryError, the fatal error.
    std::vector<std::string> messages;
    long warnings = 0; // every warning, shown or not
};

// Decodes from the current position of an open file (fmemopen works for
// bytes in memory). The file stays open. maxPixels 0 means no limit.
JpegImage DecodeJpeg(std::FILE* file, size_t maxPixels = 0);

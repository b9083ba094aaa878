// Device-independent bitmaps (.bmp files) as 24-bit red, green, blue pixels.
//
// Reads the bitmaps people have: 1, 4 and 8-bit palettes, RLE4 and RLE8,
// 16-bit (5-5-5, or any bit fields such as 5-6-5), 24-bit, 32-bit (plain or
// with bit fields), bottom-up and top-down; the OS/2 1.x core header and the
// Windows 3.x, V2, V3, V4 and V5 info headers. Alpha is dropped. Pixels that
// run-length data leaves out are black. The decoding is the image library's
// (Vorn::Image::DecodeBMP); this is the platform's face of it.
//
// Rows come bottom row first, whatever order the file stores them in.
#pragma once
#include <VornWin32/types.h>

#include <cstddef>

// The record and its pixel block are malloc'ed: release both with free().
struct DIBImage {
    int width;
    int height;
    unsigned char* data; // width x height x 3 bytes, rows packed back to back
};

// Reads a bitmap file. On failure shows one "Error" box, owned by the active
// window, and returns null.
DIBImage* LoadDIBImage(LPCSTR fileName);

enum DIBStatus {
    DIB_OK,
    DIB_UNKNOWN_FORMAT,     // no bitmap, or a header this reader does not know
    DIB_CONVERSION_ERROR,   // a known header with data that cannot be turned into pixels
    DIB_OUT_OF_MEMORY,      // over 2^26 pixels, or an allocation failed
};

// The same on a file held in memory, without message boxes.
DIBStatus DecodeDIB(const unsigned char* bytes, size_t size, DIBImage** image);

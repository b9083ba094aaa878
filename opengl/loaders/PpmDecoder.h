// Portable pixmaps (P6 binary, P3 ASCII) to RGB.
//
// Comments may stand before the width and before the maximum value. The
// maximum value is read but not used: samples are kept as they are, one byte
// each (a 16-bit P6 comes out scrambled). A P6 raster that ends early reads
// 255 for the missing samples. Refused: another magic (WrongFormat), a header
// that ends before its numbers or a zero size (Malformed), a P3 raster that
// ends early (Truncated).
#pragma once
#include "Image.h"

namespace Vorn {
namespace Decode {

Result DecodePPM(const uint8_t* bytes, size_t size, Pixels& out);

} // namespace Decode
} // namespace Vorn

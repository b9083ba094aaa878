// Truevision TGA to RGBA.
//
// Image types 1 and 9 (colour-mapped), 2 and 10 (true colour, 16/24/32-bit
// pixels), 3 and 11 (grey). Colour-map entries are always read as blue, green,
// red triplets; the entry size only says how much room the map takes. Rows
// come out in the order the file stores them: the origin bits are not read.
// Grey files without a colour map take the byte as the grey level.
//
// Refused: types 0, 4 to 8 and above 11; true colour of another depth;
// a colour map, pixel data or index entry beyond the end of the file; a
// run-length packet that runs past the end of its row.
#pragma once
#include "Image.h"

namespace Vorn {
namespace Decode {

Result DecodeTGA(const uint8_t* bytes, size_t size, Pixels& out);

} // namespace Decode
} // namespace Vorn

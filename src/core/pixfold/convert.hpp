// Conversion between the bitmap's pixel rows and the display's column pages.
// The layouts of both buffers are described in layout.hpp.
#pragma once

#include "pixfold/layout.hpp"

namespace pixfold {

// Fills every byte of `display_image` from the pixel data of `source_block`
// (offsets PIXEL_DATA_OFFSET to SOURCE_BLOCK_SIZE - 1). The header area is
// never read, so any 2110 bytes convert, BMP or not. Each display bit is the
// inverse of its source pixel's bit. Cannot fail.
void convert_to_pages(const SourceBlock& source_block, DisplayImage& display_image);

// The inverse: writes into `bitmap` a whole 256 x 64 1-bit BMP file showing
// `display_image`, with the header of bitmap_header.hpp (palette index 0
// black) and each pixel's index the inverse of its display bit, so lit pixels
// are black. convert_to_pages turns the result back into `display_image`
// exactly. Cannot fail.
void convert_to_bitmap(const DisplayImage& display_image, SourceBlock& bitmap);

}  // namespace pixfold

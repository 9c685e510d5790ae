// The 62-byte header of the BMP file shape that pixfold reads: 256 x 64
// pixels, 1 bit per pixel, bottom-up rows, no compression, palette index 0
// black and index 1 white. Every field is little-endian.
#pragma once

#include <array>
#include <cstdint>

#include "pixfold/layout.hpp"

namespace pixfold {

using BitmapHeader = std::array<unsigned char, PIXEL_DATA_OFFSET>;

namespace bitmap_header_fields {

constexpr void put(BitmapHeader& header, std::size_t offset, std::uint32_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        header[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

constexpr BitmapHeader make()
{
    constexpr std::uint32_t PIXELS_PER_METRE = 2835;  // 72 dots per inch
    BitmapHeader header{};
    // File header.
    header[0] = 'B';
    header[1] = 'M';
    put(header, 2, SOURCE_BLOCK_SIZE, 4);  // file size
    put(header, 6, 0, 4);                  // two reserved fields
    put(header, 10, PIXEL_DATA_OFFSET, 4);
    // Information header.
    put(header, 14, 40, 4);  // its own size
    put(header, 18, IMAGE_WIDTH, 4);
    put(header, 22, IMAGE_HEIGHT, 4);  // positive: rows stored bottom-up
    put(header, 26, 1, 2);             // planes
    put(header, 28, 1, 2);             // bits per pixel
    put(header, 30, 0, 4);             // no compression
    put(header, 34, ROW_STRIDE * IMAGE_HEIGHT, 4);
    put(header, 38, PIXELS_PER_METRE, 4);
    put(header, 42, PIXELS_PER_METRE, 4);
    put(header, 46, 2, 4);  // colours used
    put(header, 50, 2, 4);  // colours important
    // Palette, blue green red reserved: index 0 black, index 1 white.
    put(header, 54, 0x00000000, 4);
    put(header, 58, 0x00FFFFFF, 4);
    return header;
}

}  // namespace bitmap_header_fields

inline constexpr BitmapHeader BITMAP_HEADER = bitmap_header_fields::make();

}  // namespace pixfold

// The two byte layouts pixfold deals in, both fixed: nothing here is read from
// a file header.
//
// Pixel coordinates: x = 0..255 left to right, y = 0..63 top to bottom.
//
// Source block: the first 2110 bytes of a 256 x 64, 1 bit per pixel, bottom-up
// BMP file.
//
//   offset 0..61     header area (file header, info header, 2-entry palette);
//                    never read
//   offset 62..2109  64 stored rows of 32 bytes, bottom row first
//
//   Pixel (x, y) is bit 7 - (x % 8) of byte 62 + 32 * (63 - y) + x / 8, so
//   pixel (0, 0) is bit 7 of byte 2078 and pixel (0, 63) is bit 7 of byte 62.
//   The bit is the pixel's palette index; the palette itself is ignored.
//
// Display image: the 2048 bytes of a page-addressed LCD frame, no header.
//
//   page 0  bytes    0..255   rows  0..7    byte x is pixel column x
//   page 1  bytes  256..511   rows  8..15
//   ...
//   page 7  bytes 1792..2047  rows 56..63
//
//            x=0   x=1       x=255
//   bit 0    (0,0) (1,0) ... (255,0)     one byte is a vertical strip of
//   bit 1    (0,1) (1,1) ... (255,1)     8 pixels, least significant bit
//   ...                                  at the top
//   bit 7    (0,7) (1,7) ... (255,7)
//
//   Pixel (x, y) is bit y % 8 of byte 256 * (y / 8) + x, so pixel (0, 0) is
//   bit 0 of byte 0. The bit is the inverse of the source bit: 1 where the
//   palette index is 0.
#pragma once

#include <array>
#include <cstddef>

// musl and wasi-libc define PAGE_SIZE, the memory page size, as a macro in
// <limits.h>. The constant below is declared with that macro set aside and
// restored after it; the library reaches page offsets only through
// display_byte_offset, so it builds either way.
#pragma push_macro("PAGE_SIZE")
#undef PAGE_SIZE

namespace pixfold {

inline constexpr std::size_t PIXEL_DATA_OFFSET = 14 + 40 + 2 * 4;  // file header, info header, palette
inline constexpr std::size_t IMAGE_WIDTH = 256;
inline constexpr std::size_t IMAGE_HEIGHT = 64;
inline constexpr std::size_t ROW_STRIDE = IMAGE_WIDTH / 8;  // 1 bit per pixel, already a multiple of 4
inline constexpr std::size_t SOURCE_BLOCK_SIZE = 2110;

// Both layouts fall into cells of 8 x 8 pixels: 8 row bytes on one side, 8
// column bytes of one page on the other.
inline constexpr std::size_t CELL_SIZE = 8;

inline constexpr std::size_t PAGE_COUNT = IMAGE_HEIGHT / CELL_SIZE;
inline constexpr std::size_t PAGE_SIZE = IMAGE_WIDTH;  // one byte per pixel column
inline constexpr std::size_t DISPLAY_IMAGE_SIZE = 2048;

static_assert(SOURCE_BLOCK_SIZE == PIXEL_DATA_OFFSET + ROW_STRIDE * IMAGE_HEIGHT);
static_assert(ROW_STRIDE % 4 == 0, "BMP rows would need fill bytes");
static_assert(DISPLAY_IMAGE_SIZE == PAGE_COUNT * PAGE_SIZE);

using SourceBlock = std::array<unsigned char, SOURCE_BLOCK_SIZE>;
using DisplayImage = std::array<unsigned char, DISPLAY_IMAGE_SIZE>;

// Offset in the source block of the byte that holds pixels 8 * byte_column to
// 8 * byte_column + 7 of image row y; rows are stored bottom-up.
constexpr std::size_t source_byte_offset(std::size_t y, std::size_t byte_column)
{
    return PIXEL_DATA_OFFSET + ROW_STRIDE * (IMAGE_HEIGHT - 1 - y) + byte_column;
}

// Offset in the display image of the column byte of pixel column x in `page`.
constexpr std::size_t display_byte_offset(std::size_t page, std::size_t x)
{
    return PAGE_SIZE * page + x;
}

}  // namespace pixfold

#pragma pop_macro("PAGE_SIZE")

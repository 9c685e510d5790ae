/*
 * Computes chunk CRCs through a table built at compile time and checks chunk names and header
 * values, keeping no state between calls. Names are 32-bit numbers with the first letter in the
 * top byte. The caller carries the CRC from one call to the next, so a chunk can be taken in
 * pieces.
 */
#include "png_chunks.hpp"

#include <array>

// Table indices are bytes; digits are nibbles.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

// Entry n is what eight shifts make of the byte n, lowest bit first: 128 comes down to 1 in seven
// steps, and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> CRC_TABLE = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

bool is_letter(unsigned byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        crc = CRC_TABLE[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

bool is_valid_chunk_name(std::uint32_t name)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (!is_letter((name >> shift) & 0xFF)) {
            return false;
        }
    }
    return true;
}

std::size_t chunk_name_text(std::uint32_t name, char* text)
{
    constexpr const char* DIGITS = "0123456789ABCDEF";
    std::size_t at = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned byte = (name >> shift) & 0xFF;
        if (is_letter(byte)) {
            text[at++] = static_cast<char>(byte);
        } else {
            // Four characters for one byte, 0x1A giving [1A], so four such bytes fill all 16; no
            // NUL is added.
            text[at++] = '[';
            text[at++] = DIGITS[byte >> 4];
            text[at++] = DIGITS[byte & 15];
            text[at++] = ']';
        }
    }
    return at;
}

bool is_valid_header(std::uint32_t width, std::uint32_t height, unsigned bit_depth, unsigned colour_type,
                     unsigned compression, unsigned filter, unsigned interlace)
{
    const bool depth_known = bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8 || bit_depth == 16;
    const bool type_known = colour_type == 0 || colour_type == 2 || colour_type == 3 || colour_type == 4 ||
                            colour_type == 6;
    // Palette indices go up to 8 bits, grey takes every known depth, and the other types need 8 or
    // 16: truecolour at 4 is refused.
    const bool depth_fits = colour_type == 3 ? bit_depth <= 8 : colour_type == 0 || bit_depth >= 8;
    return width != 0 && height != 0 && depth_known && type_known && depth_fits && interlace <= 1 &&
           compression == 0 && filter == 0;
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

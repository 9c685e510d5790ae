// An 8 x 8 bit matrix held in a 64-bit word: byte i is row i, and bit j of
// that byte is column j, so element (i, j) is bit 8i + j.
//
//   bit 63 ............................................... bit 0
//   [ row 7 ][ row 6 ][ row 5 ][ row 4 ][ row 3 ][ row 2 ][ row 1 ][ row 0 ]
//
// Transposing moves element (i, j) to (j, i): byte j of the result gathers
// bit j of every row, row i landing in bit i. Both conversions are this
// transposition of one 8 x 8 pixel cell.
#pragma once

#include <cstdint>

namespace pixfold {

// Three rounds of delta swaps: 1 x 1 blocks across the diagonal, then 2 x 2,
// then 4 x 4 blocks. Each round swaps the bits picked by the mask with those
// `shift` places above them.
constexpr std::uint64_t transpose_bits(std::uint64_t matrix)
{
    std::uint64_t swapped = (matrix ^ (matrix >> 7)) & 0x00AA00AA00AA00AAU;
    matrix ^= swapped ^ (swapped << 7);
    swapped = (matrix ^ (matrix >> 14)) & 0x0000CCCC0000CCCCU;
    matrix ^= swapped ^ (swapped << 14);
    swapped = (matrix ^ (matrix >> 28)) & 0x00000000F0F0F0F0U;
    matrix ^= swapped ^ (swapped << 28);
    return matrix;
}

}  // namespace pixfold

// Bit-field extraction from one pixel byte, for the tests' plain models: the
// conversions move whole 8 x 8 cells and never read a pixel on its own.
#pragma once

#include <cstdint>

namespace pixfold {

// Returns the `count` bits of `value` whose highest bit is bit `position`,
// shifted down so that the lowest of them is bit 0. Bits are numbered from 0,
// the least significant. With `count` 1 the result is bit `position` of
// `value`, 0 or 1; extract_bits(0xB4, 5, 3) is 6 (bits 5, 4, 3 are 1, 1, 0).
//
// Requires 1 <= count <= position + 1 <= 8; `value` is an 8-bit pixel byte.
constexpr std::uint8_t extract_bits(unsigned value, unsigned position, unsigned count)
{
    const unsigned mask = ~(0xFFU << count) & 0xFFU;
    return static_cast<std::uint8_t>((value >> (position + 1 - count)) & mask);
}

}  // namespace pixfold

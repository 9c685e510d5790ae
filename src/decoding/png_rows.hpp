// A PNG row from its stored bytes to RGBA pixels: the filters undone, and
// each sample made 8-bit RGBA by the rules of libpng's expand, strip-16,
// grey-to-RGB and add-alpha transforms, as pixprep sets them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pixfold {

// Where a pass's pixels lie: every x_step-th from x_start in every
// y_step-th row from y_start.
struct Pass {
    std::uint32_t x_start, x_step, y_start, y_step;
};
inline constexpr Pass WHOLE = {0, 1, 0, 1};
inline constexpr std::array<Pass, 7> ADAM7 = {
    Pass{0, 8, 0, 8}, Pass{4, 8, 0, 8}, Pass{0, 4, 4, 8}, Pass{2, 4, 0, 4},
    Pass{0, 2, 2, 4}, Pass{1, 2, 0, 2}, Pass{0, 1, 1, 2},
};

inline constexpr std::uint32_t pass_width(const Pass& pass, std::uint32_t width)
{
    return (width + pass.x_step - 1 - pass.x_start) / pass.x_step;
}

// Bytes of `count` pixels of `pixel_bits` bits, the last byte part-filled.
inline constexpr std::size_t row_bytes(std::uint32_t pixel_bits, std::uint32_t count)
{
    return pixel_bits >= 8 ? std::size_t{count} * (pixel_bits / 8) : (std::size_t{count} * pixel_bits + 7) / 8;
}

// Undoes filter 0 to 4 on `row` (`size` bytes), given the previous row of
// the pass (zeros for its first).
void unfilter(unsigned filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t size,
              unsigned pixel_bytes);

struct SampleRules {
    unsigned colour_type;
    unsigned bit_depth;
    const std::uint8_t* palette;      // 256 entries of red, green, blue
    const std::uint8_t* alphas;       // the first transparent_count palette entries' alpha
    unsigned transparent_count;       // 0: no tRNS in force
    const std::uint16_t* transparent; // grey, or red, green, blue: the transparent colour
};

// `count` pixels of an unfiltered row, as RGBA, the first at `pixel` and each
// next `step` bytes further.
void expand_pixels(const SampleRules& rules, const std::uint8_t* row, std::uint32_t count, std::uint8_t* pixel,
                   std::size_t step);

}  // namespace pixfold

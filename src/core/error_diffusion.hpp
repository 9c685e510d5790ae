// Error diffusion over the frame, serpentine: even rows left to right, odd
// rows right to left with the kernel mirrored, which keeps the diagonal
// "worms" of a one-way scan out of flat areas.
//
// A pixel's value is its toned level plus the error it was given; it is lit
// where the value is below mid grey (32768), and its error, value minus what
// it shows (0 lit, WHITE not), goes to its neighbours: each gets
// error * weight / divisor, truncated toward zero so darker and lighter
// errors are treated alike. A kernel that passes on all of the error gives
// what truncation leaves over to its first neighbour, so none is lost.
// Error that would leave the frame is dropped.
//
// Bounds: with levels in 0..WHITE each error stays within about -32512..32767 (by
// induction: a value is a level plus a weighted mean of such errors), so a
// value fits easily in 32 bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"

namespace pixfold {

struct DiffusionTap {
    int dx;  // ahead in the scan's direction
    int dy;  // rows down
    std::int32_t weight;
};

struct DiffusionKernel {
    std::array<DiffusionTap, 6> taps;
    std::size_t tap_count;
    std::int32_t divisor;
    bool passes_all;  // the weights add up to the divisor
};

// 7/16 ahead, then 3/16, 5/16 and 1/16 on the row below, behind to ahead.
inline constexpr DiffusionKernel FLOYD_STEINBERG{{{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}}, 4, 16, true};
// 1/8 each to two pixels ahead, three below and one two rows down; the other
// quarter of the error is dropped, which keeps highlights and shadows clean.
inline constexpr DiffusionKernel ATKINSON{
    {{{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}}, 6, 8, false};

// `source.toned(x, y)` gives the level to dither at frame pixel (x, y). The kernel
// is a constant, so that its loop unrolls.
// The rows of errors are indexed by frame coordinates, those of the taps
// kept inside the frame.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)
template <const DiffusionKernel& kernel, typename ToneSource>
void diffuse_error(const ToneSource& source, LitPicture& lit)
{
    constexpr int MID_GREY = 128 * 256;
    constexpr std::size_t ROWS = 3;     // this one and the two below
    constexpr std::size_t MARGIN = 2;   // the farthest a tap reaches sideways
    constexpr auto WIDTH = static_cast<int>(IMAGE_WIDTH);
    std::array<std::array<std::int32_t, IMAGE_WIDTH + 2 * MARGIN>, ROWS> errors{};
    for (std::size_t y = 0; y < IMAGE_HEIGHT; ++y) {
        const bool leftward = y % 2 == 1;
        const int step = leftward ? -1 : 1;
        auto& here = errors[y % ROWS];
        for (int i = 0; i < WIDTH; ++i) {
            const int x = leftward ? WIDTH - 1 - i : i;
            const auto column = static_cast<std::size_t>(x);
            const std::int32_t value = source.toned(column, y) + here[column + MARGIN];
            const bool dark = value < MID_GREY;
            lit.set_lit(column, y, dark);
            const std::int32_t error = value - (dark ? 0 : GreyPicture::WHITE);
            std::int32_t passed = 0;
            for (std::size_t t = kernel.tap_count; t-- > 0;) {
                const DiffusionTap& tap = kernel.taps[t];
                const std::int32_t share = t == 0 && kernel.passes_all ? error - passed : error * tap.weight / kernel.divisor;
                passed += share;
                const int target_x = x + step * tap.dx;
                const std::size_t target_y = y + static_cast<std::size_t>(tap.dy);
                if (target_x >= 0 && target_x < WIDTH && target_y < IMAGE_HEIGHT) {
                    errors[target_y % ROWS][static_cast<std::size_t>(target_x) + MARGIN] += share;
                }
            }
        }
        here.fill(0);
    }
}
// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

}  // namespace pixfold

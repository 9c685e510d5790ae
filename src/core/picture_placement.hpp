// Where a picture lands on the canvas for each fit: along each axis, which
// span of picture pixels is scaled onto which span of canvas pixels. Canvas
// pixels outside the canvas span are paper. The canvas is the frame, 256 x
// 64, or for a quarter turn the portrait canvas, 64 x 256, which the first
// stage then turns onto the frame.
#pragma once

#include <cstdint>

#include "pixfold/prepare.hpp"

namespace pixfold {

struct Span {
    std::uint32_t first;
    std::uint32_t count;  // at least 1
};

struct AxisPlacement {
    Span picture;  // within 0 .. the picture's side
    Span frame;    // within 0 .. the canvas's side
};

struct Placement {
    AxisPlacement x;
    AxisPlacement y;
};

// The canvas a rotation places the picture on.
struct Canvas {
    std::uint32_t width;
    std::uint32_t height;
};

constexpr Canvas canvas_of(Rotation rotation)
{
    constexpr auto LONG_SIDE = static_cast<std::uint32_t>(IMAGE_WIDTH);
    constexpr auto SHORT_SIDE = static_cast<std::uint32_t>(IMAGE_HEIGHT);
    return quarter_turn(rotation) ? Canvas{SHORT_SIDE, LONG_SIDE} : Canvas{LONG_SIDE, SHORT_SIDE};
}

// For a picture of width x height pixels (both 1..MAX_PICTURE_SIDE) on
// `canvas` (W x H):
//   stretch: the whole picture onto the whole canvas.
//   fit:     scaled by the smaller of W / width and H / height: the whole
//            picture onto the whole canvas along one side, and along the
//            other onto round(side * scale) canvas pixels (at least 1).
//   fill:    scaled by the larger: the whole canvas along both sides, from
//            the whole picture along one, and along the other from
//            round(canvas side / scale) picture pixels.
// A picture of exactly the canvas's shape fits and fills like stretch.
// Rounding is half up. Along the side with room (fit's paper, fill's cut
// picture pixels), the span starts floor(room * anchor / 100) pixels in,
// anchor_x across and anchor_y down (0..100, a larger one taken as 100): at
// 50, centred, an odd remainder leaves the extra pixel after the span, on the
// right or at the bottom.
Placement place_picture(std::uint32_t width, std::uint32_t height, const PrepareOptions& options);

}  // namespace pixfold

// Where a picture lands in the frame for each fit: along each axis, which
// span of picture pixels is scaled onto which span of frame pixels. Frame
// pixels outside the frame span are paper.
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
    Span frame;    // within 0 .. IMAGE_WIDTH or IMAGE_HEIGHT
};

struct Placement {
    AxisPlacement x;
    AxisPlacement y;
};

// For a picture of width x height pixels (both 1..MAX_PICTURE_SIDE):
//   stretch: the whole picture onto the whole frame.
//   fit:     scaled by the smaller of 256 / width and 64 / height: the whole
//            picture onto the whole frame along one side, and along the
//            other onto round(side * scale) frame pixels (at least 1),
//            centred.
//   fill:    scaled by the larger: the whole frame along both sides, from
//            the whole picture along one, and along the other from
//            round(frame side / scale) picture pixels, centred.
// A picture of exactly 4:1 fits and fills like stretch. Rounding is half up;
// an odd remainder leaves the extra pixel after the span, on the right or at
// the bottom.
Placement place_picture(std::uint32_t width, std::uint32_t height, Fit fit);

}  // namespace pixfold

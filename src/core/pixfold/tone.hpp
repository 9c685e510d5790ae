// The tone settings (auto levels, brightness, contrast and gamma) as one
// curve over a grey picture's levels (0 black to GreyPicture::WHITE, in 1/256
// steps), the first thing lighting does. Integer arithmetic only, so every
// build gives the same levels; no heap.
//
// The steps, in this order, each giving a level from 0 to WHITE:
//   auto levels   the picture's own range, from its black point to its white
//                 point (auto_level_range), stretched to 0..WHITE:
//                 (level - black) * WHITE / (white - black), held at the ends
//   brightness b  level * b / 100, held at WHITE (0 black, 100 as it is)
//   contrast c    MID + (level - MID) * c / 100 about MID = 128 * 256, the
//                 mid grey the threshold and dithering default to, held at
//                 0 and WHITE (0 flat mid grey, 100 as it is)
//   gamma g       WHITE * (level / WHITE)^(100 / g): above 100 the mid greys
//                 lighter, below darker; black and white stay (gamma_level)
// Each division rounds down. At its default a step changes nothing, so with
// every setting at its default the curve gives each level back unchanged.
#pragma once

#include <cstdint>

#include "pixfold/prepare.hpp"

namespace pixfold {

// The levels that auto levels takes to black and to white.
struct LevelRange {
    std::int32_t black;
    std::int32_t white;
};

// The picture's black and white points: its greys counted in whole steps
// (level / 256), levels already at black (0) or white (WHITE) left out, as
// they are at the ends already, and with them the paper Fit adds and
// transparent parts show, which would otherwise hold the stretch back. The
// black point is the start of the lightest grey step with at most 1 % of the
// counted pixels darker than it (the 1st percentile), the white point the
// end of the darkest step with at most 1 % lighter (the 99th): so a few
// specks or a glint (up to 163 of the 16,384 pixels) do not keep the rest
// from the whole range, while hardly any of the picture is cut off. Where no pixel counts, or all that do are
// in one grey step, there is no range to stretch, and it is 0 to WHITE.
LevelRange auto_level_range(const GreyPicture& grey);

// WHITE * (level / WHITE)^(100 / gamma) for a level in 0..WHITE and a gamma
// in 10..500, by fixed-point logarithm and exponent (repeated squaring and
// square roots of integers), within 2 of the exact value and never above
// WHITE; 0 and WHITE are kept exactly, and gamma 100 gives every level back.
std::int32_t gamma_level(std::int32_t level, unsigned gamma);

// The curve the tone settings give, for one grey picture: built once, then
// applied to each of its levels.
class ToneCurve {
public:
    ToneCurve(const GreyPicture& grey, const ToneOptions& tone);

    // The toned level of a level in 0..WHITE, in 0..WHITE.
    [[nodiscard]] std::int32_t operator()(std::int32_t level) const;

private:
    LevelRange range_;
    std::int32_t brightness_;
    std::int32_t contrast_;
    unsigned gamma_;
};

}  // namespace pixfold

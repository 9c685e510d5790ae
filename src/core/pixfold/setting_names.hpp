// The names every front end gives the picture preparation's settings:
// pixprep's options, pixfold_add_frames() and its conversion step.
#pragma once

#include <array>

#include "pixfold/prepare.hpp"

namespace pixfold {

// Each in the order of its enumeration's values, so a name's index is the
// setting it names.
inline constexpr std::array<const char*, 4> DITHERING_NAMES{"none", "floyd-steinberg", "atkinson", "bayer"};
inline constexpr std::array<const char*, 3> FIT_NAMES{"stretch", "fit", "fill"};

}  // namespace pixfold

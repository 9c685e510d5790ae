// The animations the packing benchmark measures, drawn here from nothing but
// code: the kinds of animation small displays show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixfold/layout.hpp"

namespace pixfold {

struct Animation {
    std::string name;
    bool ui_like;  // drawn lines and text, not a dithered picture
    std::vector<DisplayImage> frames;
    std::vector<std::uint16_t> delays_ms;
};

std::vector<Animation> animation_corpus();

}  // namespace pixfold

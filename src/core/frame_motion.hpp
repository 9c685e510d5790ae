// Estimates of how a frame's picture moved from the frame before it.
#pragma once

#include <vector>

#include "pixfold/layout.hpp"

namespace pixfold {

struct Motion {
    int dx = 0;  // pixels to the right
    int dy = 0;  // pixels down
};

// Up to `count` moves by at most MAX_MOTION pixels either way whose dy is
// not a whole page, best first: those after which the most pixels of
// `previous` land on equal pixels of `next`, counting only moves that do
// better than none.
inline constexpr int MAX_MOTION = 32;
std::vector<Motion> estimate_motions(const DisplayImage& previous, const DisplayImage& next, std::size_t count);

}  // namespace pixfold

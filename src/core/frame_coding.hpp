// The operations of one frame of a packed animation (docs/packed-animations.md):
// what turns the frame before it into it, in place.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "frame_motion.hpp"
#include "pixfold/layout.hpp"

namespace pixfold {

// The order a frame's operations go through its bytes, as the frame flag
// that says it.
enum class FrameOrder : std::uint8_t {
    forward = 0,
    backward = 4,
};
inline constexpr std::array<FrameOrder, 2> FRAME_ORDERS = {FrameOrder::forward, FrameOrder::backward};

// The shortest operations found, in `order`, that turn the frame buffer
// holding `previous` into `next`: every copy within the frame and of the
// frame before, with no bit shift, and the copies that follow each of
// `motions`. The parse is optimal for the copies it knows of.
std::vector<std::uint8_t> code_frame(const DisplayImage& previous, const DisplayImage& next, FrameOrder order,
                                     std::span<const Motion> motions);

}  // namespace pixfold

/*
 * Appends finished frames to one growing block. start_frame and add_frame both pass through
 * make_room first, so end_frame can write behind the kept frames without a check of its own and
 * must follow a start_frame that returned true. count_ rises only after the copy, so a frame begun
 * but not ended is not counted.
 */
#include "prepared_frames.hpp"

#include <cstring>
#include <utility>

#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"

namespace pixfold {

bool PreparedFrames::make_room()
{
    if (count_ == MAX_FRAMES) {
        return false;
    }
    if (DISPLAY_IMAGE_SIZE * (count_ + 1) > bytes_.size()) {
        // One doubling is enough, as only one frame is added: with 2 frames in 4096 bytes, a third
        // needs 6144 and gets 8192.
        Bytes larger(bytes_.empty() ? DISPLAY_IMAGE_SIZE : 2 * bytes_.size());
        if (larger.empty()) {
            out_of_memory_ = true;
            return false;
        }
        if (count_ != 0) {
            std::memcpy(larger.data(), bytes_.data(), DISPLAY_IMAGE_SIZE * count_);
        }
        bytes_ = std::move(larger);
    }
    return true;
}

bool PreparedFrames::start_frame(std::uint32_t width, std::uint32_t height)
{
    // Within the limits, as the readers check before they call.
    return make_room() && resampler_.start(width, height, options_, grey_) == PrepareStatus::ok;
}

bool PreparedFrames::add_frame(const DisplayImage& frame)
{
    if (!make_room()) {
        return false;
    }
    std::memcpy(bytes_.data() + DISPLAY_IMAGE_SIZE * count_, frame.data(), frame.size());
    ++count_;
    return true;
}

void PreparedFrames::end_frame()
{
    LitPicture lit;
    light_picture(grey_, options_.tone, lit);
    const DisplayImage frame = frame_of(lit);
    std::memcpy(bytes_.data() + DISPLAY_IMAGE_SIZE * count_, frame.data(), frame.size());
    ++count_;
}

}  // namespace pixfold

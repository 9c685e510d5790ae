// The frames a picture file gives, prepared as they are read: each frame's
// rows go straight into the first stage (RowResampler), and each finished
// frame is lit and kept as its 2048 bytes, one after another, as an .lcd
// file holds them. Memory: the first stage's fixed state and 2048 bytes a
// frame, for at most MAX_FRAMES frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture_reading.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/prepare.hpp"
#include "pixfold/row_resampler.hpp"

namespace pixfold {

// The most frames kept from one file, 8 MiB of them.
inline constexpr std::size_t MAX_FRAMES = 4096;

class PreparedFrames final : public FrameSink {
public:
    explicit PreparedFrames(const PrepareOptions& options) : options_(options) {}

    // Refuses a frame past MAX_FRAMES, and one whose memory does not fit
    // (out_of_memory() then says so).
    bool start_frame(std::uint32_t width, std::uint32_t height) override;
    [[nodiscard]] bool wants_row() const override { return resampler_.wants_row(); }
    void take_row(const std::uint8_t* row) override { resampler_.take_row(row); }
    void skip_row() override { resampler_.skip_row(); }
    void end_frame() override;

    // Keeps a frame as it is given, already the display's (an exact frame,
    // as a C array holds one); refused as start_frame refuses.
    bool add_frame(const DisplayImage& frame);

    // The frames finished so far, 2048 bytes each.
    [[nodiscard]] std::span<const std::uint8_t> frames() const { return {bytes_.data(), DISPLAY_IMAGE_SIZE * count_}; }
    [[nodiscard]] std::size_t count() const { return count_; }
    [[nodiscard]] bool out_of_memory() const { return out_of_memory_; }

private:
    // Room for one frame more, in blocks that double.
    bool make_room();

    PrepareOptions options_;
    RowResampler resampler_;
    GreyPicture grey_;
    Bytes bytes_;
    std::size_t count_ = 0;
    bool out_of_memory_ = false;
};

}  // namespace pixfold

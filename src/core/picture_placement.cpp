#include "picture_placement.hpp"

namespace pixfold {

namespace {

constexpr std::uint64_t rounded_quotient(std::uint64_t dividend, std::uint64_t divisor)
{
    return (2 * dividend + divisor) / (2 * divisor);
}

// `length` pixels, kept within 1..`within`, in the middle of `within`.
constexpr Span centred(std::uint64_t length, std::uint32_t within)
{
    const auto count = static_cast<std::uint32_t>(length < 1 ? 1 : length > within ? within : length);
    return {(within - count) / 2, count};
}

}  // namespace

Placement place_picture(std::uint32_t width, std::uint32_t height, Fit fit)
{
    constexpr auto FRAME_WIDTH = static_cast<std::uint32_t>(IMAGE_WIDTH);
    constexpr auto FRAME_HEIGHT = static_cast<std::uint32_t>(IMAGE_HEIGHT);
    Placement placement{{{0, width}, {0, FRAME_WIDTH}}, {{0, height}, {0, FRAME_HEIGHT}}};
    // Whether the picture is at least as wide, for its height, as the frame:
    // then its width sets the scale that fits, and its height the one that fills.
    const std::uint64_t wide = width;
    const std::uint64_t high = height;
    const bool wider = wide * FRAME_HEIGHT >= high * FRAME_WIDTH;
    switch (fit) {
    case Fit::stretch:
        break;
    case Fit::fit:
        if (wider) {
            placement.y.frame = centred(rounded_quotient(high * FRAME_WIDTH, wide), FRAME_HEIGHT);
        } else {
            placement.x.frame = centred(rounded_quotient(wide * FRAME_HEIGHT, high), FRAME_WIDTH);
        }
        break;
    case Fit::fill:
        if (wider) {
            placement.x.picture = centred(rounded_quotient(high * FRAME_WIDTH, FRAME_HEIGHT), width);
        } else {
            placement.y.picture = centred(rounded_quotient(wide * FRAME_HEIGHT, FRAME_WIDTH), height);
        }
        break;
    }
    return placement;
}

}  // namespace pixfold

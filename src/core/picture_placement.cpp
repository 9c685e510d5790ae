#include "picture_placement.hpp"

namespace pixfold {

namespace {

constexpr std::uint64_t rounded_quotient(std::uint64_t dividend, std::uint64_t divisor)
{
    return (2 * dividend + divisor) / (2 * divisor);
}

// `length` pixels, kept within 1..`within`, `anchor` percent of the room
// into `within`, rounded down; above 100 is 100, so the span stays inside.
constexpr Span anchored(std::uint64_t length, std::uint32_t within, std::uint8_t anchor)
{
    const auto count = static_cast<std::uint32_t>(length < 1 ? 1 : length > within ? within : length);
    const std::uint64_t percent = anchor > 100 ? 100 : anchor;
    const auto first = static_cast<std::uint32_t>(std::uint64_t{within - count} * percent / 100);
    return {first, count};
}

}  // namespace

Placement place_picture(std::uint32_t width, std::uint32_t height, const PrepareOptions& options)
{
    const Canvas canvas = canvas_of(options.tone.rotation);
    Placement placement{{{0, width}, {0, canvas.width}}, {{0, height}, {0, canvas.height}}};
    // Whether the picture is at least as wide, for its height, as the canvas:
    // then its width sets the scale that fits, and its height the one that fills.
    const std::uint64_t wide = width;
    const std::uint64_t high = height;
    const bool wider = wide * canvas.height >= high * canvas.width;
    switch (options.fit) {
    case Fit::stretch:
        break;
    case Fit::fit:
        if (wider) {
            placement.y.frame =
                anchored(rounded_quotient(high * canvas.width, wide), canvas.height, options.anchor_y);
        } else {
            placement.x.frame =
                anchored(rounded_quotient(wide * canvas.height, high), canvas.width, options.anchor_x);
        }
        break;
    case Fit::fill:
        if (wider) {
            placement.x.picture =
                anchored(rounded_quotient(high * canvas.width, canvas.height), width, options.anchor_x);
        } else {
            placement.y.picture =
                anchored(rounded_quotient(wide * canvas.height, canvas.width), height, options.anchor_y);
        }
        break;
    }
    return placement;
}

}  // namespace pixfold

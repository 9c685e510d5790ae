// A 256 x 64 picture as the display shows it, pixel by pixel, free of either
// byte layout: what a drawing program, the picture preparation and a check of
// a frame all speak in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixfold/layout.hpp"

namespace pixfold {

// Pixel (x, y), x = 0..255 from the left and y = 0..63 from the top, is lit
// or not; a new picture has no pixel lit. Coordinates outside the picture are
// the caller's error and are not checked.
class LitPicture {
public:
    // The coordinates index the pixels as any array index does: unchecked.
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)
    [[nodiscard]] constexpr bool lit(std::size_t x, std::size_t y) const { return pixels_[index(x, y)] != 0; }
    constexpr void set_lit(std::size_t x, std::size_t y, bool lit = true) { pixels_[index(x, y)] = lit ? 1 : 0; }
    // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

    friend constexpr bool operator==(const LitPicture&, const LitPicture&) = default;

private:
    static constexpr std::size_t index(std::size_t x, std::size_t y) { return IMAGE_WIDTH * y + x; }

    std::array<std::uint8_t, IMAGE_WIDTH * IMAGE_HEIGHT> pixels_{};
};

// The frame that shows `picture`: a lit pixel is a 1 bit in the display
// image's layout (layout.hpp).
DisplayImage frame_of(const LitPicture& picture);

}  // namespace pixfold

// Picture preparation: any picture, as 8-bit RGBA pixels, becomes the
// 256 x 64 picture of lit pixels a frame shows. No I/O and no heap: the
// working state is a fixed 256 x 64 grey picture, so the cost does not grow
// with anything but the number of input pixels read. Integer arithmetic only,
// so every build, native or WebAssembly, gives the same bits.
//
// It runs in two stages, so a front end that changes only the tone settings
// (threshold, dithering, invert, rotation) redoes only the second, cheap one:
//
//   RgbaPicture --resample_picture(fit)--> GreyPicture --light_picture(tone)--> LitPicture
//
// prepare_picture does both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"

namespace pixfold {

// Pixels row by row from the top, each row left to right, 4 bytes a pixel:
// red, green, blue, alpha (0 transparent, 255 opaque), not premultiplied;
// `pixels` holds 4 * width * height bytes. The layout of a browser's
// ImageData and of most decoders' RGBA output.
struct RgbaPicture {
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
};

// Largest picture taken: each side at most MAX_PICTURE_SIDE pixels, and
// at most MAX_PICTURE_PIXELS pixels in all.
inline constexpr std::uint32_t MAX_PICTURE_SIDE = 32768;
inline constexpr std::uint64_t MAX_PICTURE_PIXELS = std::uint64_t{1} << 28;

// How the picture's shape is made 256 x 64.
enum class Fit : std::uint8_t {
    stretch,  // each side scaled on its own to fill the frame
    fit,      // scaled whole to fit inside, centred; the rest is paper
    fill,     // scaled to cover the frame, centred; what stands out is cut off
};

enum class Dithering : std::uint8_t {
    none,             // lit where the grey is darker than the threshold
    floyd_steinberg,  // error diffusion to 4 neighbours
    atkinson,         // error diffusion of 3/4 of the error to 6 neighbours
    bayer,            // ordered, 8 x 8 Bayer matrix
};

// The settings of the second stage. A dithering method takes the threshold
// as its mid point: grey equal to the threshold comes out half lit.
struct ToneOptions {
    std::uint8_t threshold = 128;  // 0..255: lit where grey < threshold
    Dithering dithering = Dithering::none;
    bool invert = false;      // every pixel the opposite of what it would be
    bool rotate_180 = false;  // for a display mounted upside down
};

struct PrepareOptions {
    Fit fit = Fit::stretch;
    ToneOptions tone;
};

// The picture on white paper, grey, scaled to 256 x 64: level (x, y) is the
// grey at that pixel in 1/256 steps, 0 black to 255 * 256 white.
struct GreyPicture {
    static constexpr std::uint16_t WHITE = 255 * 256;
    std::array<std::uint16_t, IMAGE_WIDTH * IMAGE_HEIGHT> levels{};

    [[nodiscard]] constexpr std::uint16_t level(std::size_t x, std::size_t y) const
    {
        return levels[IMAGE_WIDTH * y + x];
    }
};

enum class PrepareStatus : std::uint8_t {
    ok,
    empty_picture,      // a side is 0, or there are no pixels
    picture_too_large,  // beyond MAX_PICTURE_SIDE or MAX_PICTURE_PIXELS
};

// First stage: transparent parts become white paper, colour becomes grey by
// luma of the stored values (Rec. 601: 0.299 R + 0.587 G + 0.114 B), and the
// picture is scaled to 256 x 64 as `fit` says, averaging the area each output
// pixel covers when shrinking and interpolating smoothly when enlarging.
// `grey` is left as it was unless the status is ok.
PrepareStatus resample_picture(const RgbaPicture& picture, Fit fit, GreyPicture& grey);

// Second stage: rotation, then the tone settings. Cannot fail.
LitPicture light_picture(const GreyPicture& grey, const ToneOptions& tone);

// Both stages. `lit` is left as it was unless the status is ok.
PrepareStatus prepare_picture(const RgbaPicture& picture, const PrepareOptions& options, LitPicture& lit);

}  // namespace pixfold

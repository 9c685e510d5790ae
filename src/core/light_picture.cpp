// The second stage. Levels are grey in 1/256 steps, 0 to WHITE = 65280.
//
// Without dithering a pixel is lit where level < 256 * threshold: exactly
// where the picture's grey is below the threshold, since levels are rounded
// down.
//
// A dithering method first takes the level through a tone curve that puts the
// threshold t at mid grey and keeps black and white where they are, straight
// on each side:
//     level < 256 t:  level * 128 / t                           (0 .. 32767)
//     otherwise:      32768 + (level - 256 t) * 127 / (255 - t)  (32768 .. 65280)
// rounded down; at t = 128 it changes nothing. t = 0 makes every level
// white, so nothing is lit, as without dithering; at t = 255 only white stays
// white. A flat grey of t comes out half lit, darker greys more, lighter less,
// and paper stays clean whatever t is.
#include "error_diffusion.hpp"
#include "pixfold/prepare.hpp"

namespace pixfold {

namespace {

constexpr std::int32_t MID_GREY = 128 * 256;

constexpr std::int32_t tone_curve(std::int32_t level, std::int32_t threshold)
{
    const std::int32_t pivot = 256 * threshold;
    if (threshold == 0 || level >= GreyPicture::WHITE) {
        return GreyPicture::WHITE;
    }
    if (level < pivot) {
        return level * 128 / threshold;
    }
    return MID_GREY + (level - pivot) * 127 / (255 - threshold);
}

// The classic recursive 8 x 8 Bayer index matrix, 0..63.
constexpr std::array<std::array<std::int32_t, 8>, 8> BAYER{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// The grey the display shows at (x, y), turned, mirrored and flipped as the
// settings say, through the tone curve when dithering. A half turn swaps
// both left and right and top and bottom, so a mirror after it undoes its
// swap of the sides, and a flip its swap of top and bottom.
class ToneSource {
public:
    ToneSource(const GreyPicture& grey, const ToneOptions& tone)
        : grey_(grey), tone_(tone), across_(half_turn(tone) != tone.mirror), down_(half_turn(tone) != tone.flip)
    {
    }

    [[nodiscard]] std::int32_t level(std::size_t x, std::size_t y) const
    {
        if (across_) {
            x = IMAGE_WIDTH - 1 - x;
        }
        if (down_) {
            y = IMAGE_HEIGHT - 1 - y;
        }
        return grey_.level(x, y);
    }

    [[nodiscard]] std::int32_t toned(std::size_t x, std::size_t y) const
    {
        return tone_curve(level(x, y), tone_.threshold);
    }

private:
    const GreyPicture& grey_;
    const ToneOptions& tone_;
    bool across_;  // left and right swapped
    bool down_;    // top and bottom swapped
};

void threshold_picture(const ToneSource& source, std::int32_t threshold, LitPicture& lit)
{
    for (std::size_t y = 0; y < IMAGE_HEIGHT; ++y) {
        for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
            lit.set_lit(x, y, source.level(x, y) < 256 * threshold);
        }
    }
}

// Matrix value M gives the threshold (4 M + 2) * 256 on the toned level: 64
// thresholds spread evenly over the grey range, half of them below mid grey.
void bayer_picture(const ToneSource& source, LitPicture& lit)
{
    for (std::size_t y = 0; y < IMAGE_HEIGHT; ++y) {
        for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): both below 8
            lit.set_lit(x, y, source.toned(x, y) < 1024 * BAYER[y % 8][x % 8] + 512);
        }
    }
}

}  // namespace

LitPicture light_picture(const GreyPicture& grey, const ToneOptions& tone)
{
    LitPicture lit;
    light_picture(grey, tone, lit);
    return lit;
}

void light_picture(const GreyPicture& grey, const ToneOptions& tone, LitPicture& lit)
{
    const ToneSource source(grey, tone);
    switch (tone.dithering) {
    case Dithering::none:
        threshold_picture(source, tone.threshold, lit);
        break;
    case Dithering::bayer:
        bayer_picture(source, lit);
        break;
    case Dithering::floyd_steinberg:
        diffuse_error<FLOYD_STEINBERG>(source, lit);
        break;
    case Dithering::atkinson:
        diffuse_error<ATKINSON>(source, lit);
        break;
    }
    if (tone.invert) {
        for (std::size_t y = 0; y < IMAGE_HEIGHT; ++y) {
            for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
                lit.set_lit(x, y, !lit.lit(x, y));
            }
        }
    }
}

}  // namespace pixfold

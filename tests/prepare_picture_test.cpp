// Picture preparation against a plain model of each step, written out here
// on its own: the colour over white paper, the luma, the weight of every
// picture pixel in every frame pixel, the tone curve and each dithering loop.
// The fast code must give the model's levels and pixels exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pixfold/prepare.hpp"
#include "pixfold/row_resampler.hpp"

using namespace pixfold;

namespace {

// ---- The model -------------------------------------------------------------

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] RgbaPicture view() const { return {rgba.data(), width, height}; }
    void set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        const std::size_t at = 4 * (std::size_t{y} * width + x);
        rgba[at] = r;
        rgba[at + 1] = g;
        rgba[at + 2] = b;
        rgba[at + 3] = a;
    }
};

Picture flat_picture(std::uint32_t width, std::uint32_t height, std::uint8_t grey, std::uint8_t alpha = 255)
{
    Picture picture{width, height, std::vector<std::uint8_t>(4 * std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            picture.set(x, y, grey, grey, grey, alpha);
        }
    }
    return picture;
}

// Random colours; alpha is often fully opaque or fully clear, as in real
// pictures, and otherwise anything.
Picture random_picture(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Picture picture = flat_picture(width, height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const int kind = byte(random) % 4;
            const auto alpha = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? byte(random) : 255);
            picture.set(x, y, static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                        static_cast<std::uint8_t>(byte(random)), alpha);
        }
    }
    return picture;
}

// Grey on the paper times 255 * 1000: each channel laid over the paper (255
// white, 0 black) by its alpha (times 255), then Rec. 601 luma (times 1000).
std::uint64_t model_grey(const std::uint8_t* pixel, Paper paper = Paper::white)
{
    const std::uint64_t a = pixel[3];
    const std::uint64_t ground = paper == Paper::white ? 255 : 0;
    const auto on_paper = [&](std::uint64_t c) { return c * a + ground * (255 - a); };
    return 299 * on_paper(pixel[0]) + 587 * on_paper(pixel[1]) + 114 * on_paper(pixel[2]);
}

struct ModelSpan {
    std::uint32_t first, count;
};
struct ModelAxis {
    ModelSpan picture, frame;
};

// Where the room along an axis puts the span: `percent` of it, rounded
// down, from the start of the axis, or from its end for an axis the model
// turned round (the picture's left is on the right).
struct ModelAnchor {
    std::uint32_t percent = 50;
    bool from_end = false;

    [[nodiscard]] std::uint32_t first(std::uint32_t room) const
    {
        const std::uint32_t share = room * percent / 100;
        return from_end ? room - share : share;
    }
};

// Where the picture goes along each axis: fit keeps the aspect inside the
// frame, fill covers the frame and crops; half-up rounding, placed as the
// anchors say (centred with the odd pixel after, by default).
void model_placement(std::uint32_t width, std::uint32_t height, Fit fit, ModelAxis& x, ModelAxis& y,
                     ModelAnchor across = {}, ModelAnchor down = {})
{
    x = {{0, width}, {0, 256}};
    y = {{0, height}, {0, 64}};
    const auto round_ratio = [](std::uint64_t a, std::uint64_t b) {  // a / b, half up
        const std::uint64_t q = a / b;
        return 2 * (a % b) >= b ? q + 1 : q;
    };
    const auto place = [](std::uint64_t length, std::uint32_t room, ModelAnchor anchor) {
        const auto count = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(length, room)));
        return ModelSpan{anchor.first(room - count), count};
    };
    const bool wide = std::uint64_t{width} * 64 >= std::uint64_t{height} * 256;
    if (fit == Fit::fit) {
        if (wide) {
            y.frame = place(round_ratio(std::uint64_t{height} * 256, width), 64, down);
        } else {
            x.frame = place(round_ratio(std::uint64_t{width} * 64, height), 256, across);
        }
    } else if (fit == Fit::fill) {
        if (wide) {
            x.picture = place(round_ratio(std::uint64_t{height} * 256, 64), width, across);
        } else {
            y.picture = place(round_ratio(std::uint64_t{width} * 64, 256), height, down);
        }
    }
}

// The weight of picture pixel p in frame pixel k when n pixels become m:
// shrinking, the length they share with both measured in 1/m picture pixel;
// enlarging, a triangle of half-width 2m around k's centre, in 1/2m steps,
// the centre held between the first and last picture pixels'.
std::int64_t model_weight(std::int64_t k, std::int64_t p, std::int64_t n, std::int64_t m)
{
    if (n >= m) {
        return std::max<std::int64_t>(0, std::min((k + 1) * n, (p + 1) * m) - std::max(k * n, p * m));
    }
    const std::int64_t centre = std::clamp((2 * k + 1) * n - m, std::int64_t{0}, 2 * m * (n - 1));
    return std::max<std::int64_t>(0, 2 * m - std::abs(centre - 2 * m * p));
}

struct Tap {
    std::uint32_t pixel;
    std::uint64_t weight;
};

// For each frame pixel of the axis's span, the picture pixels that weigh in.
std::vector<std::vector<Tap>> model_taps(const ModelAxis& axis)
{
    std::vector<std::vector<Tap>> taps(axis.frame.count);
    for (std::uint32_t k = 0; k < axis.frame.count; ++k) {
        for (std::uint32_t p = 0; p < axis.picture.count; ++p) {
            const std::int64_t w = model_weight(k, p, axis.picture.count, axis.frame.count);
            if (w > 0) {
                taps[k].push_back({axis.picture.first + p, static_cast<std::uint64_t>(w)});
            }
        }
    }
    return taps;
}

GreyPicture model_resample(const Picture& picture, Fit fit, Paper paper = Paper::white, ModelAnchor across = {},
                           ModelAnchor down = {})
{
    ModelAxis x;
    ModelAxis y;
    model_placement(picture.width, picture.height, fit, x, y, across, down);
    const auto x_taps = model_taps(x);
    const auto y_taps = model_taps(y);
    GreyPicture grey;
    grey.levels.fill(paper == Paper::white ? 255 * 256 : 0);
    for (std::uint32_t j = 0; j < y.frame.count; ++j) {
        for (std::uint32_t k = 0; k < x.frame.count; ++k) {
            std::uint64_t sum = 0;
            std::uint64_t weights = 0;
            for (const Tap& row : y_taps[j]) {
                for (const Tap& column : x_taps[k]) {
                    const std::size_t at = 4 * (std::size_t{row.pixel} * picture.width + column.pixel);
                    sum += row.weight * column.weight * model_grey(&picture.rgba[at], paper);
                    weights += row.weight * column.weight;
                }
            }
            grey.levels[256 * (y.frame.first + j) + x.frame.first + k] =
                static_cast<std::uint16_t>(sum * 256 / (weights * 255000));
        }
    }
    return grey;
}

int model_bayer(int x, int y)  // the bits of x ^ y and y interleaved, reversed
{
    const int u = x ^ y;
    return ((u & 1) << 5) | ((y & 1) << 4) | ((u & 2) << 2) | ((y & 2) << 1) | ((u & 4) >> 1) | ((y & 4) >> 2);
}

using Plane = std::vector<std::vector<int>>;  // [y][x]

// Serpentine error diffusion, the kernel written out for each direction.
void model_diffuse(const Plane& toned, bool atkinson, LitPicture& lit)
{
    Plane error(66, std::vector<int>(256, 0));
    const auto give = [&](int x, int y, int share) {
        if (x >= 0 && x < 256 && y < 64) {
            error[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] += share;
        }
    };
    for (int y = 0; y < 64; ++y) {
        const int d = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < 256; ++i) {
            const int x = d == 1 ? i : 255 - i;
            const int value = toned[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] +
                              error[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const bool dark = value < 32768;
            lit.set_lit(static_cast<std::size_t>(x), static_cast<std::size_t>(y), dark);
            const int e = value - (dark ? 0 : 65280);
            if (atkinson) {
                for (const auto& [dx, dy] : {std::pair{d, 0}, {2 * d, 0}, {-d, 1}, {0, 1}, {d, 1}, {0, 2}}) {
                    give(x + dx, y + dy, e / 8);
                }
            } else {
                const int behind_below = e * 3 / 16;
                const int below = e * 5 / 16;
                const int ahead_below = e / 16;
                give(x + d, y, e - behind_below - below - ahead_below);
                give(x - d, y + 1, behind_below);
                give(x, y + 1, below);
                give(x + d, y + 1, ahead_below);
            }
        }
    }
}

LitPicture model_light(const GreyPicture& grey, const ToneOptions& tone)
{
    Plane shown(64, std::vector<int>(256));
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            // Turned first, then mirrored, then flipped, one step at a time.
            std::size_t px = tone.rotate_180 ? 255 - x : x;
            std::size_t py = tone.rotate_180 ? 63 - y : y;
            if (tone.mirror) {
                px = tone.rotate_180 ? x : 255 - x;
            }
            if (tone.flip) {
                py = tone.rotate_180 ? y : 63 - y;
            }
            shown[y][x] = grey.level(px, py);
        }
    }
    // A dithering method takes the levels through the threshold's curve, which
    // at threshold 128 changes nothing: the model dithers only there, and
    // LightPicture.DitheringTakesTheThresholdToMidGrey holds the curve to a
    // table worked out by hand.
    const Plane& toned = shown;
    LitPicture lit;
    switch (tone.dithering) {
    case Dithering::none:
    case Dithering::bayer:
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                const bool dark =
                    tone.dithering == Dithering::none
                        ? shown[y][x] < 256 * tone.threshold
                        : toned[y][x] < (4 * model_bayer(static_cast<int>(x % 8), static_cast<int>(y % 8)) + 2) * 256;
                lit.set_lit(x, y, dark);
            }
        }
        break;
    case Dithering::floyd_steinberg:
    case Dithering::atkinson:
        model_diffuse(toned, tone.dithering == Dithering::atkinson, lit);
        break;
    }
    if (tone.invert) {
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                lit.set_lit(x, y, !lit.lit(x, y));
            }
        }
    }
    return lit;
}

// ---- Helpers ---------------------------------------------------------------

constexpr Fit FITS[] = {Fit::stretch, Fit::fit, Fit::fill};
constexpr Dithering DITHERINGS[] = {Dithering::none, Dithering::floyd_steinberg, Dithering::atkinson,
                                    Dithering::bayer};

// The options of the first stage, the rest at their defaults.
PrepareOptions placed(Fit fit, Paper paper = Paper::white, std::uint8_t anchor_x = 50, std::uint8_t anchor_y = 50,
                      Rotation rotation = Rotation::degrees_0)
{
    PrepareOptions options;
    options.fit = fit;
    options.paper = paper;
    options.anchor_x = anchor_x;
    options.anchor_y = anchor_y;
    options.tone.rotation = rotation;
    return options;
}

GreyPicture resampled(const Picture& picture, Fit fit = Fit::stretch, Paper paper = Paper::white)
{
    GreyPicture grey;
    EXPECT_EQ(resample_picture(picture.view(), placed(fit, paper), grey), PrepareStatus::ok);
    return grey;
}

LitPicture prepared(const Picture& picture, const PrepareOptions& options = {})
{
    LitPicture lit;
    EXPECT_EQ(prepare_picture(picture.view(), options, lit), PrepareStatus::ok);
    return lit;
}

std::size_t lit_count(const LitPicture& lit)
{
    std::size_t count = 0;
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            count += lit.lit(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The first differing level, for a readable failure.
::testing::AssertionResult same_levels(const GreyPicture& expected, const GreyPicture& actual)
{
    for (std::size_t i = 0; i < expected.levels.size(); ++i) {
        if (expected.levels[i] != actual.levels[i]) {
            return ::testing::AssertionFailure() << "level (" << i % 256 << ", " << i / 256 << ") is "
                                                 << actual.levels[i] << ", the model's " << expected.levels[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- Resampling ------------------------------------------------------------

TEST(ResamplePicture, GivesTheModelsLevelsForEverySizeAndFit)
{
    struct Size {
        std::uint32_t width, height;
    };
    const Size sizes[] = {{1, 1},    {2, 2},    {7, 5},    {128, 32},  {255, 63},  {256, 64},   {257, 65},
                          {3, 1000}, {1000, 3}, {100, 50}, {101, 50},  {513, 129}, {640, 160},  {160, 40},
                          {300, 64}, {256, 129}, {4000, 70}, {30, 640}, {1, 300},  {4096, 1024}};
    std::uint32_t seed = 1;
    for (const Size size : sizes) {
        const Picture picture = random_picture(size.width, size.height, seed++);
        for (const Fit fit : FITS) {
            for (const Paper paper : {Paper::white, Paper::black}) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", fit " +
                             std::to_string(static_cast<int>(fit)) + ", paper " + std::to_string(static_cast<int>(paper)));
                EXPECT_TRUE(same_levels(model_resample(picture, fit, paper), resampled(picture, fit, paper)));
            }
        }
    }
}

TEST(ResamplePicture, SmoothPatternsGiveTheModelsLevels)
{
    // Gradients and stripes whose averages fall between levels.
    for (const auto& [width, height] : {std::pair{1920U, 1080U}, {333U, 47U}, {200U, 700U}}) {
        Picture picture = flat_picture(width, height, 0);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                picture.set(x, y, static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>((x / 3 + y) % 2 * 255),
                            static_cast<std::uint8_t>(y * 255 / height), static_cast<std::uint8_t>(255 - (x + y) % 256));
            }
        }
        for (const Fit fit : FITS) {
            EXPECT_TRUE(same_levels(model_resample(picture, fit), resampled(picture, fit)));
        }
    }
}

TEST(ResamplePicture, AFrameSizedPictureKeepsEachPixelsGrey)
{
    const Picture picture = random_picture(256, 64, 7);
    const GreyPicture grey = resampled(picture);
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            // grey * 256, rounded down
            EXPECT_EQ(grey.level(x, y), model_grey(&picture.rgba[4 * (256 * y + x)]) * 256 / 255000);
        }
    }
}

TEST(ResamplePicture, PaperBlackAndExtremeShapesGiveExactLevels)
{
    for (const auto& [width, height] : {std::pair{32768U, 1U}, {1U, 32768U}, {1U, 1U}, {3000U, 2U}}) {
        for (const Fit fit : FITS) {
            const GreyPicture black = resampled(flat_picture(width, height, 0), fit);
            const GreyPicture white = resampled(flat_picture(width, height, 255), fit);
            ModelAxis x;
            ModelAxis y;
            model_placement(width, height, fit, x, y);
            for (std::uint32_t j = 0; j < 64; ++j) {
                for (std::uint32_t k = 0; k < 256; ++k) {
                    const bool inside = k - x.frame.first < x.frame.count && j - y.frame.first < y.frame.count;
                    EXPECT_EQ(black.level(k, j), inside ? 0 : GreyPicture::WHITE);
                    EXPECT_EQ(white.level(k, j), GreyPicture::WHITE);
                }
            }
            // A fully transparent picture is paper, whatever colour it stores.
            Picture transparent = random_picture(width, height, 4);
            for (std::size_t i = 3; i < transparent.rgba.size(); i += 4) {
                transparent.rgba[i] = 0;
            }
            EXPECT_TRUE(same_levels(white, resampled(transparent, fit)));
            // On black paper it is black, and a white picture white only
            // where it is placed.
            GreyPicture all_black;
            EXPECT_TRUE(same_levels(all_black, resampled(transparent, fit, Paper::black)));
            const GreyPicture white_on_black = resampled(flat_picture(width, height, 255), fit, Paper::black);
            for (std::uint32_t j = 0; j < 64; ++j) {
                for (std::uint32_t k = 0; k < 256; ++k) {
                    const bool inside = k - x.frame.first < x.frame.count && j - y.frame.first < y.frame.count;
                    EXPECT_EQ(white_on_black.level(k, j), inside ? GreyPicture::WHITE : 0);
                }
            }
        }
    }
}

TEST(PreparePicture, ALightLogoOnTransparencyShowsItsShapeOnBlackInverted)
{
    // White, half-covering and faint pixels on a transparent ground, each
    // worked by hand on black paper: grey 255 * alpha / 255.
    Picture logo = flat_picture(256, 64, 0);
    for (std::size_t i = 3; i < logo.rgba.size(); i += 4) {
        logo.rgba[i] = 0;
    }
    for (std::uint32_t y = 10; y < 20; ++y) {
        for (std::uint32_t x = 40; x < 90; ++x) {
            logo.set(x, y, 255, 255, 255, 255);
        }
    }
    logo.set(100, 30, 255, 255, 255, 128);  // grey 128: not below 128, so lit when inverted
    logo.set(101, 30, 255, 255, 255, 127);  // grey 127: dark, so unlit when inverted
    PrepareOptions options;
    EXPECT_EQ(lit_count(prepared(logo, options)), 0U);  // on white, nothing to see
    options.tone.invert = true;
    EXPECT_EQ(lit_count(prepared(logo, options)), 256U * 64);
    options.paper = Paper::black;
    LitPicture shape;
    for (std::uint32_t y = 10; y < 20; ++y) {
        for (std::uint32_t x = 40; x < 90; ++x) {
            shape.set_lit(x, y);
        }
    }
    shape.set_lit(100, 30);
    EXPECT_EQ(prepared(logo, options), shape);
}

TEST(ResamplePicture, FitAndFillCentreOddSizes)
{
    struct Case {
        std::uint32_t width, height;
        Fit fit;
        std::size_t first_x, last_x, first_y, last_y;  // the lit rectangle a black picture gives
    };
    const Case cases[] = {
        {101, 50, Fit::fit, 63, 191, 0, 63},     // 129.28 columns wide: 129, 127 of paper, 63 left and 64 right
        {256, 33, Fit::fit, 0, 255, 15, 47},     // 33 rows, 31 of paper: 15 above, 16 below
        {1000, 3, Fit::fit, 0, 255, 31, 31},     // 0.77 of a row: one, 31 rows of paper above and 32 below
        {3, 1000, Fit::fit, 127, 127, 0, 63},    // less than a column: one
        {512, 128, Fit::fit, 0, 255, 0, 63},     // exactly 4:1
        {101, 50, Fit::fill, 0, 255, 0, 63},
    };
    for (const Case& c : cases) {
        const LitPicture lit = prepared(flat_picture(c.width, c.height, 0), {c.fit, {}});
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                const bool inside = x >= c.first_x && x <= c.last_x && y >= c.first_y && y <= c.last_y;
                ASSERT_EQ(lit.lit(x, y), inside) << c.width << " x " << c.height << " at (" << x << ", " << y << ")";
            }
        }
    }
    // Fill crops the middle: of 301 columns, 22 .. 277 (22 cut on the left, 23 on
    // the right); of 129 rows, 32 .. 95. Black lines just inside and outside
    // the cut show only the inside ones, on the frame's edges.
    Picture wide = flat_picture(301, 64, 255);
    Picture tall = flat_picture(256, 129, 255);
    for (const std::uint32_t x : {21U, 22U, 277U, 278U}) {
        for (std::uint32_t y = 0; y < 64; ++y) {
            wide.set(x, y, 0, 0, 0);
        }
    }
    for (const std::uint32_t y : {31U, 32U, 95U, 96U}) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            tall.set(x, y, 0, 0, 0);
        }
    }
    const LitPicture wide_lit = prepared(wide, {Fit::fill, {}});
    const LitPicture tall_lit = prepared(tall, {Fit::fill, {}});
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            EXPECT_EQ(wide_lit.lit(x, y), x == 0 || x == 255) << x << ", " << y;
            EXPECT_EQ(tall_lit.lit(x, y), y == 0 || y == 63) << x << ", " << y;
        }
    }
}

TEST(ResamplePicture, RefusesEmptyAndOversizedPicturesLeavingTheOutput)
{
    const std::uint8_t pixel[4] = {0, 0, 0, 255};
    struct Case {
        RgbaPicture picture;
        PrepareStatus status;
    };
    const Case cases[] = {
        {{pixel, 0, 5}, PrepareStatus::empty_picture},
        {{pixel, 5, 0}, PrepareStatus::empty_picture},
        {{pixel, 0, 100000}, PrepareStatus::empty_picture},
        {{nullptr, 1, 1}, PrepareStatus::empty_picture},
        {{pixel, MAX_PICTURE_SIDE + 1, 1}, PrepareStatus::picture_too_large},
        {{pixel, 1, MAX_PICTURE_SIDE + 1}, PrepareStatus::picture_too_large},
        {{pixel, 100000, 100000}, PrepareStatus::picture_too_large},
        {{pixel, 0xFFFFFFFF, 0xFFFFFFFF}, PrepareStatus::picture_too_large},
        {{pixel, MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS / MAX_PICTURE_SIDE + 1}, PrepareStatus::picture_too_large},
    };
    for (const Case& c : cases) {
        GreyPicture grey;
        grey.levels.fill(1234);
        EXPECT_EQ(resample_picture(c.picture, {}, grey), c.status);
        EXPECT_EQ(grey.levels[0], 1234);
        LitPicture lit;
        lit.set_lit(5, 5);
        EXPECT_EQ(prepare_picture(c.picture, {}, lit), c.status);
        LitPicture expected;
        expected.set_lit(5, 5);
        EXPECT_EQ(lit, expected);
    }
}

// Rows handed over one at a time, each from its own block that is freed
// once given, as a decoder hands them: the model's levels in every fit, and
// only the rows the fit uses are asked for (Fill cuts the rest off).
TEST(RowResampler, RowsGivenOneAtATimeGiveTheModelsLevels)
{
    struct Case {
        std::uint32_t width, height;
        Fit fit;
        std::uint32_t first_wanted, wanted;  // the rows the fit uses
    };
    const Case cases[] = {
        {1, 1, Fit::stretch, 0, 1},      {7, 5, Fit::fit, 0, 5},          {255, 63, Fit::fill, 0, 63},
        {257, 65, Fit::stretch, 0, 65},  {3, 1000, Fit::fill, 499, 1},    {3, 1000, Fit::fit, 0, 1000},
        {1000, 3, Fit::fill, 0, 3},      {513, 129, Fit::fill, 0, 128},   {30, 640, Fit::fill, 316, 8},
        {4000, 70, Fit::fit, 0, 70},     {100, 50, Fit::fill, 12, 25},     {64, 256, Fit::fill, 120, 16},
    };
    std::uint32_t seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", fit " +
                     std::to_string(static_cast<int>(c.fit)));
        const Picture picture = random_picture(c.width, c.height, seed++);
        GreyPicture grey;
        RowResampler resampler;
        ASSERT_EQ(resampler.start(c.width, c.height, placed(c.fit), grey), PrepareStatus::ok);
        const std::size_t stride = 4 * std::size_t{c.width};
        std::vector<std::uint32_t> wanted;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            if (!resampler.wants_row()) {
                resampler.skip_row();
                continue;
            }
            wanted.push_back(y);
            const auto row_start = picture.rgba.begin() + static_cast<std::ptrdiff_t>(stride * y);
            const std::vector<std::uint8_t> row(row_start, row_start + static_cast<std::ptrdiff_t>(stride));
            resampler.take_row(row.data());
        }
        EXPECT_TRUE(resampler.finished());
        ASSERT_FALSE(wanted.empty());
        EXPECT_EQ(wanted.front(), c.first_wanted);
        EXPECT_EQ(wanted.size(), c.wanted);
        EXPECT_TRUE(same_levels(model_resample(picture, c.fit), grey));
        GreyPicture whole;
        EXPECT_EQ(resample_picture(picture.view(), placed(c.fit), whole), PrepareStatus::ok);
        EXPECT_EQ(whole.levels, grey.levels);
    }
}

TEST(RowResampler, RefusesBeforeTouchingTheOutput)
{
    struct Case {
        std::uint32_t width, height;
        PrepareStatus status;
    };
    const Case cases[] = {
        {0, 5, PrepareStatus::empty_picture},
        {5, 0, PrepareStatus::empty_picture},
        {MAX_PICTURE_SIDE + 1, 1, PrepareStatus::picture_too_large},
        {MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS / MAX_PICTURE_SIDE + 1, PrepareStatus::picture_too_large},
        {0xFFFFFFFF, 0xFFFFFFFF, PrepareStatus::picture_too_large},
    };
    for (const Case& c : cases) {
        GreyPicture grey;
        grey.levels.fill(1234);
        RowResampler resampler;
        EXPECT_EQ(resampler.start(c.width, c.height, placed(Fit::fill), grey), c.status);
        EXPECT_EQ(grey.levels[0], 1234);
    }
}

// ---- Lighting --------------------------------------------------------------

GreyPicture random_grey(std::uint32_t seed)
{
    std::mt19937 random(seed);
    GreyPicture grey;
    for (std::size_t i = 0; i < grey.levels.size(); ++i) {
        const std::size_t x = i % 256;
        const std::size_t y = i / 256;
        switch (seed % 3) {
        case 0:  // noise over the whole range, black and white included
            grey.levels[i] =
                static_cast<std::uint16_t>(std::clamp(std::uniform_int_distribution<int>(-2000, 67280)(random), 0, 65280));
            break;
        case 1:  // a smooth ramp across, as a photo's sky
            grey.levels[i] = static_cast<std::uint16_t>(x * 255 + y * 3);
            break;
        default:  // a picture of flat regions and edges
            grey.levels[i] = static_cast<std::uint16_t>(((x / 32 + y / 16) % 4) * 21760);
            break;
        }
    }
    return grey;
}

TEST(LightPicture, GivesTheModelsPixelsForEverySetting)
{
    for (std::uint32_t seed = 0; seed < 3; ++seed) {  // noise, a ramp, flat regions
        const GreyPicture grey = random_grey(seed);
        for (const Dithering dithering : DITHERINGS) {
            for (const int threshold : {0, 1, 64, 127, 128, 129, 200, 254, 255}) {
                if (dithering != Dithering::none && threshold != 128) {
                    continue;  // the model dithers at 128, where the threshold's curve changes nothing
                }
                for (int flags = 0; flags < 16; ++flags) {
                    const ToneOptions tone{static_cast<std::uint8_t>(threshold), dithering, (flags & 1) != 0,
                                           (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
                    ASSERT_EQ(light_picture(grey, tone), model_light(grey, tone))
                        << "seed " << seed << ", dithering " << static_cast<int>(dithering) << ", threshold "
                        << threshold << ", invert " << tone.invert << ", rotate " << tone.rotate_180 << ", mirror "
                        << tone.mirror << ", flip " << tone.flip;
                }
            }
        }
    }
}

TEST(LightPicture, ThresholdLightsExactlyTheDarkerGreys)
{
    // A frame-sized picture: lit exactly where luma < threshold.
    const Picture picture = random_picture(256, 64, 11);
    for (const int threshold : {0, 1, 100, 128, 255}) {
        PrepareOptions options;
        options.tone.threshold = static_cast<std::uint8_t>(threshold);
        const LitPicture lit = prepared(picture, options);
        for (std::uint32_t y = 0; y < 64; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) {
                const std::uint64_t grey_times_255000 = model_grey(&picture.rgba[4 * (256 * y + x)]);
                EXPECT_EQ(lit.lit(x, y), grey_times_255000 < std::uint64_t(threshold) * 255000)
                    << threshold << " at " << x << ", " << y;
            }
        }
    }
}

TEST(LightPicture, EndsOfTheRangeForEveryDithering)
{
    const GreyPicture noise = random_grey(0);
    GreyPicture black;
    GreyPicture white;
    white.levels.fill(GreyPicture::WHITE);
    GreyPicture nearly_white;
    nearly_white.levels.fill(GreyPicture::WHITE - 1);
    const LitPicture none_lit;
    LitPicture all_lit;
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            all_lit.set_lit(x, y);
        }
    }
    for (const Dithering dithering : DITHERINGS) {
        SCOPED_TRACE(static_cast<int>(dithering));
        // Threshold 0 lights nothing, not even black.
        EXPECT_EQ(light_picture(noise, {0, dithering}), none_lit);
        EXPECT_EQ(light_picture(black, {0, dithering}), none_lit);
        for (const int threshold : {1, 128, 255}) {
            const auto t = static_cast<std::uint8_t>(threshold);
            // Black stays solid and paper clean at any other threshold.
            EXPECT_EQ(light_picture(black, {t, dithering}), all_lit);
            EXPECT_EQ(light_picture(white, {t, dithering}), none_lit);
            EXPECT_EQ(light_picture(white, {t, dithering, true}), all_lit);
        }
    }
    // At 255 everything short of white is dark.
    EXPECT_EQ(light_picture(nearly_white, {255, Dithering::none}), all_lit);
}

// The threshold's curve, seen through Bayer dithering of flat greys: a level
// that the curve takes to v lights the cells of the 64 Bayer indices b with
// v < (4b + 2) * 256. The curve runs straight from black to the threshold t
// at mid grey (level 256 t to 32768) and on to white, each step rounded
// down; t = 0 makes everything white. Each row worked out by hand from that:
// for t = 64, level 8448 becomes 8448 * 32768 / 16384 = 16896 = 66 * 256, so
// 47 indices (17..63) stay above it; 8447 becomes 16894, and index 16 too.
TEST(LightPicture, DitheringTakesTheThresholdToMidGrey)
{
    struct ToneCase {
        int threshold;
        int level;
        std::size_t lit_of_64;
    };
    const ToneCase cases[] = {
        {128, 0, 64},      {128, 1000, 63},   {128, 32768, 32},  {128, 65279, 0},
        {64, 8192, 48},    {64, 8447, 48},    {64, 8448, 47},    {64, 16384, 32},
        {64, 17154, 32},   // 32768 + 770 * 127 / 191 = 33279, below 130 * 256
        {64, 17155, 31},   // 32768 + 771 * 127 / 191 = 33280
        {64, 40960, 16},   // 32768 + 24576 * 127 / 191 = 49109
        {200, 25600, 48},  {200, 51200, 32},
        {200, 60000, 12},  // 32768 + 8800 * 127 / 55 = 53088
        {255, 65279, 32},  // just below white is just below mid grey
        {1, 255, 32},      {1, 65279, 0},     {0, 0, 0},         {37, 65280, 0},
    };
    for (const ToneCase& c : cases) {
        GreyPicture grey;
        grey.levels.fill(static_cast<std::uint16_t>(c.level));
        const ToneOptions tone{.threshold = static_cast<std::uint8_t>(c.threshold), .dithering = Dithering::bayer};
        EXPECT_EQ(lit_count(light_picture(grey, tone)), c.lit_of_64 * 256)  // 256 cells of 8 x 8
            << "threshold " << c.threshold << ", level " << c.level;
    }
}

TEST(LightPicture, DitheringTakesTheThresholdAsItsMidPoint)
{
    for (const Dithering dithering : {Dithering::floyd_steinberg, Dithering::atkinson, Dithering::bayer}) {
        for (const int threshold : {40, 128, 220}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(dithering)) + ", threshold " + std::to_string(threshold));
            const auto lit_share = [&](int grey_level) {
                GreyPicture grey;
                grey.levels.fill(static_cast<std::uint16_t>(std::clamp(grey_level, 0, 255) * 256));
                return static_cast<double>(lit_count(light_picture(grey, {static_cast<std::uint8_t>(threshold), dithering}))) /
                       (256 * 64);
            };
            const double at = lit_share(threshold);
            EXPECT_NEAR(at, 0.5, 0.02);
            const double darker = lit_share(threshold - 20);
            const double lighter = lit_share(threshold + 20);
            EXPECT_GT(darker, at + 0.03);
            EXPECT_LT(lighter, at - 0.03);
        }
    }
    GreyPicture mid;
    mid.levels.fill(128 * 256);
    EXPECT_EQ(lit_count(light_picture(mid, {128, Dithering::bayer})), 256U * 64 / 2);
}

TEST(LightPicture, RotationAndInversion)
{
    Picture picture = flat_picture(256, 64, 255);
    picture.set(0, 0, 0, 0, 0);
    picture.set(10, 1, 0, 0, 0);
    for (const int flags : {0, 1, 2, 3}) {
        PrepareOptions options;
        options.tone.invert = (flags & 1) != 0;
        options.tone.rotate_180 = (flags & 2) != 0;
        const LitPicture lit = prepared(picture, options);
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                const std::size_t px = options.tone.rotate_180 ? 255 - x : x;
                const std::size_t py = options.tone.rotate_180 ? 63 - y : y;
                const bool dark = (px == 0 && py == 0) || (px == 10 && py == 1);
                ASSERT_EQ(lit.lit(x, y), dark != options.tone.invert) << flags << " at " << x << ", " << y;
            }
        }
    }
}

TEST(LightPicture, MirrorAndFlipAfterTheTurn)
{
    // Where the picture's one dark pixel, at (10, 1), shows, worked by hand:
    // a mirror after a half turn leaves only the turn's swap of top and
    // bottom, a flip only its swap of the sides.
    struct Case {
        bool rotate_180, mirror, flip;
        std::size_t x, y;
    };
    const Case cases[] = {
        {false, false, false, 10, 1}, {true, false, false, 245, 62}, {false, true, false, 245, 1},
        {false, false, true, 10, 62}, {true, true, false, 10, 62},   {true, false, true, 245, 1},
        {false, true, true, 245, 62}, {true, true, true, 10, 1},
    };
    Picture picture = flat_picture(256, 64, 255);
    picture.set(10, 1, 0, 0, 0);
    for (const Case& c : cases) {
        for (const Fit fit : FITS) {  // a frame-sized picture: every fit takes it as it is
            PrepareOptions options;
            options.fit = fit;
            options.tone.rotate_180 = c.rotate_180;
            options.tone.mirror = c.mirror;
            options.tone.flip = c.flip;
            LitPicture expected;
            expected.set_lit(c.x, c.y);
            EXPECT_EQ(prepared(picture, options), expected)
                << "rotate " << c.rotate_180 << ", mirror " << c.mirror << ", flip " << c.flip;
        }
    }
}

TEST(PreparePicture, IsBothStages)
{
    const Picture picture = random_picture(700, 90, 5);
    for (const Fit fit : FITS) {
        for (const Paper paper : {Paper::white, Paper::black}) {
            const PrepareOptions options{fit, {90, Dithering::atkinson, true, true, true, false}, paper};
            EXPECT_EQ(prepared(picture, options), light_picture(resampled(picture, fit, paper), options.tone));
        }
    }
}

// ---- Rotation and the anchor -------------------------------------------------

// The picture turned clockwise by hand, a quarter at a time: pixel (x, y)
// of a W x H picture goes to (H - 1 - y, x) of an H x W one.
Picture turned_picture(const Picture& picture, int quarters)
{
    Picture turned = picture;
    for (int quarter = 0; quarter < quarters; ++quarter) {
        const Picture before = turned;
        turned = flat_picture(before.height, before.width, 0);
        for (std::uint32_t y = 0; y < before.height; ++y) {
            for (std::uint32_t x = 0; x < before.width; ++x) {
                const std::uint8_t* pixel = &before.rgba[4 * (std::size_t{y} * before.width + x)];
                turned.set(before.height - 1 - y, x, pixel[0], pixel[1], pixel[2], pixel[3]);
            }
        }
    }
    return turned;
}

// What a rotation shows, by a model of its own: the picture turned first,
// then placed on the frame as any picture is, each anchor following its
// side of the picture to where the turn took it.
GreyPicture model_turned(const Picture& picture, Fit fit, Paper paper, Rotation rotation, std::uint32_t anchor_x,
                         std::uint32_t anchor_y)
{
    const int quarters = static_cast<int>(rotation);
    const ModelAnchor left_to_right{anchor_x, false};
    const ModelAnchor right_to_left{anchor_x, true};
    const ModelAnchor top_to_bottom{anchor_y, false};
    const ModelAnchor bottom_to_top{anchor_y, true};
    const Picture turned = turned_picture(picture, quarters);
    switch (quarters) {
    case 1: return model_resample(turned, fit, paper, bottom_to_top, left_to_right);
    case 2: return model_resample(turned, fit, paper, right_to_left, bottom_to_top);
    case 3: return model_resample(turned, fit, paper, top_to_bottom, right_to_left);
    default: return model_resample(turned, fit, paper, left_to_right, top_to_bottom);
    }
}

GreyPicture half_turned(const GreyPicture& grey)
{
    GreyPicture turned;
    for (std::size_t i = 0; i < grey.levels.size(); ++i) {
        turned.levels[grey.levels.size() - 1 - i] = grey.levels[i];
    }
    return turned;
}

constexpr Rotation ROTATIONS[] = {Rotation::degrees_0, Rotation::degrees_90, Rotation::degrees_180,
                                  Rotation::degrees_270};

struct AnchorCase {
    std::uint8_t x, y;
};
constexpr AnchorCase ANCHORS[] = {{50, 50}, {0, 0}, {100, 100}, {0, 100}, {33, 71}, {99, 1}};

// The first stage makes a quarter turn itself and leaves a half turn to
// the second, so its levels are the model's, half turned back for 180 and
// 270 degrees.
TEST(ResamplePicture, EveryRotationAndAnchorGiveTheTurnedModelsLevels)
{
    struct Size {
        std::uint32_t width, height;
    };
    const Size sizes[] = {{7, 5}, {64, 256}, {63, 255}, {65, 300}, {30, 640}, {1000, 3}, {513, 129}, {101, 50}, {5, 9}};
    std::uint32_t seed = 40;
    for (const Size size : sizes) {
        const Picture picture = random_picture(size.width, size.height, seed++);
        for (const Rotation rotation : ROTATIONS) {
            for (const Fit fit : FITS) {
                for (const AnchorCase anchor : ANCHORS) {
                    const Paper paper = seed % 2 == 0 ? Paper::white : Paper::black;
                    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", rotation " +
                                 std::to_string(static_cast<int>(rotation)) + ", fit " +
                                 std::to_string(static_cast<int>(fit)) + ", anchor " + std::to_string(anchor.x) +
                                 " " + std::to_string(anchor.y));
                    const PrepareOptions options = placed(fit, paper, anchor.x, anchor.y, rotation);
                    GreyPicture grey;
                    ASSERT_EQ(resample_picture(picture.view(), options, grey), PrepareStatus::ok);
                    const bool half = rotation == Rotation::degrees_180 || rotation == Rotation::degrees_270;
                    const GreyPicture model = model_turned(picture, fit, paper, rotation, anchor.x, anchor.y);
                    EXPECT_TRUE(same_levels(half ? half_turned(model) : model, grey));
                }
            }
        }
    }
}

// Every orientation, through both stages: the turned model's picture, then
// rotate-180's half turn, the mirror and the flip of the plain model, and
// dithering in the display's order.
TEST(PreparePicture, EveryOrientationGivesTheTurnedModelsPixels)
{
    const Picture portrait = random_picture(40, 150, 77);
    const Picture landscape = random_picture(300, 70, 78);
    for (const Picture* picture : {&portrait, &landscape}) {
        for (const Rotation rotation : ROTATIONS) {
            for (int flags = 0; flags < 8; ++flags) {
                PrepareOptions options = placed(Fit::fill, Paper::white, 20, 80);
                options.tone = {128, Dithering::floyd_steinberg, false, (flags & 1) != 0, (flags & 2) != 0,
                                (flags & 4) != 0, rotation};
                const ToneOptions plain{128, Dithering::floyd_steinberg, false, options.tone.rotate_180,
                                        options.tone.mirror, options.tone.flip};
                const GreyPicture model = model_turned(*picture, Fit::fill, Paper::white, rotation, 20, 80);
                EXPECT_EQ(prepared(*picture, options), model_light(model, plain))
                    << picture->width << " x " << picture->height << ", rotation " << static_cast<int>(rotation)
                    << ", rotate-180 " << plain.rotate_180 << ", mirror " << plain.mirror << ", flip " << plain.flip;
            }
        }
    }
}

// A 64 x 256 picture is the portrait canvas's size: every fit takes it
// pixel for pixel, and a quarter turn moves each pixel whole, worked by
// hand: 90 degrees takes (u, v) to (255 - v, u), 270 to (v, 63 - u).
TEST(PreparePicture, APortraitCanvasSizedPictureTurnsPixelForPixel)
{
    struct Dot {
        std::uint32_t u, v;
        std::size_t x90, y90, x270, y270;
    };
    const Dot dots[] = {
        {0, 0, 255, 0, 0, 63}, {63, 0, 255, 63, 0, 0}, {0, 255, 0, 0, 255, 63}, {63, 255, 0, 63, 255, 0}, {10, 3, 252, 10, 3, 53},
    };
    Picture picture = flat_picture(64, 256, 255);
    for (const Dot& dot : dots) {
        picture.set(dot.u, dot.v, 0, 0, 0);
    }
    for (const Fit fit : FITS) {
        for (const Rotation rotation : {Rotation::degrees_90, Rotation::degrees_270}) {
            const PrepareOptions options = placed(fit, Paper::white, 50, 50, rotation);
            LitPicture expected;
            for (const Dot& dot : dots) {
                const bool ninety = rotation == Rotation::degrees_90;
                expected.set_lit(ninety ? dot.x90 : dot.x270, ninety ? dot.y90 : dot.y270);
            }
            EXPECT_EQ(prepared(picture, options), expected) << "fit " << static_cast<int>(fit) << ", rotation "
                                                            << static_cast<int>(rotation);
        }
    }
}

// The anchor shares the room as CSS's object-position does, rounded down,
// worked by hand: the first and last frame column or row the picture's
// black covers, for Fit's paper and Fill's cut.
TEST(PreparePicture, TheAnchorSharesTheRoomRoundedDown)
{
    struct Case {
        std::uint32_t width, height;
        Fit fit;
        std::uint8_t anchor_x, anchor_y;
        std::size_t first_x, last_x, first_y, last_y;
    };
    const Case cases[] = {
        // 100 x 64 fits 100 columns wide: 156 columns of paper.
        {100, 64, Fit::fit, 50, 50, 78, 177, 0, 63},
        {100, 64, Fit::fit, 0, 50, 0, 99, 0, 63},
        {100, 64, Fit::fit, 100, 0, 156, 255, 0, 63},
        {100, 64, Fit::fit, 1, 100, 1, 100, 0, 63},  // 1.56 rounded down
        {100, 64, Fit::fit, 255, 50, 156, 255, 0, 63},  // beyond 100, as 100
        // 256 x 32 fits 32 rows high: 32 rows of paper.
        {256, 32, Fit::fit, 0, 0, 0, 255, 0, 31},
        {256, 32, Fit::fit, 0, 99, 0, 255, 31, 62},  // 31.68 rounded down
        {256, 32, Fit::fit, 100, 100, 0, 255, 32, 63},
    };
    for (const Case& c : cases) {
        const PrepareOptions options = placed(c.fit, Paper::white, c.anchor_x, c.anchor_y);
        const LitPicture lit = prepared(flat_picture(c.width, c.height, 0), options);
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                const bool inside = x >= c.first_x && x <= c.last_x && y >= c.first_y && y <= c.last_y;
                ASSERT_EQ(lit.lit(x, y), inside) << c.width << " x " << c.height << ", anchor " << int{c.anchor_x}
                                                 << " " << int{c.anchor_y} << " at (" << x << ", " << y << ")";
            }
        }
    }
    // Fill of 301 x 64 keeps 256 of the columns: 45 are cut. A black column
    // at picture column c shows at frame column c - first, first being
    // floor(45 * anchor / 100): 0, 14 (of 14.85), 22 and 45.
    Picture wide = flat_picture(301, 64, 255);
    for (std::uint32_t y = 0; y < 64; ++y) {
        wide.set(150, y, 0, 0, 0);
    }
    for (const auto& [anchor, column] : {std::pair{0, 150}, {33, 136}, {50, 128}, {100, 105}}) {
        LitPicture expected;
        for (std::size_t y = 0; y < 64; ++y) {
            expected.set_lit(static_cast<std::size_t>(column), y);
        }
        EXPECT_EQ(prepared(wide, placed(Fit::fill, Paper::white, static_cast<std::uint8_t>(anchor))), expected)
            << "anchor " << anchor;
    }
}

// A decoder passes over the rows that Fill cuts off: on the portrait
// canvas a tall picture is cut top and bottom, where the anchor says.
TEST(RowResampler, FillOnThePortraitCanvasAsksForTheAnchoredRows)
{
    struct Case {
        std::uint32_t width, height;
        Rotation rotation;
        std::uint8_t anchor_y;
        std::uint32_t first_wanted, wanted;
    };
    // 30 columns cover 64 at 64 / 30, so 120 of the 640 rows fill 256.
    const Case cases[] = {
        {30, 640, Rotation::degrees_90, 0, 0, 120},   {30, 640, Rotation::degrees_90, 50, 260, 120},
        {30, 640, Rotation::degrees_270, 100, 520, 120}, {30, 640, Rotation::degrees_0, 50, 316, 8},
    };
    for (const Case& c : cases) {
        const PrepareOptions options = placed(Fit::fill, Paper::white, 50, c.anchor_y, c.rotation);
        GreyPicture grey;
        RowResampler resampler;
        ASSERT_EQ(resampler.start(c.width, c.height, options, grey), PrepareStatus::ok);
        const std::vector<std::uint8_t> row(4 * std::size_t{c.width}, 0);
        std::vector<std::uint32_t> wanted;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            if (resampler.wants_row()) {
                wanted.push_back(y);
                resampler.take_row(row.data());
            } else {
                resampler.skip_row();
            }
        }
        EXPECT_TRUE(resampler.finished());
        ASSERT_FALSE(wanted.empty());
        EXPECT_EQ(wanted.front(), c.first_wanted) << static_cast<int>(c.rotation) << ", " << int{c.anchor_y};
        EXPECT_EQ(wanted.size(), c.wanted) << static_cast<int>(c.rotation) << ", " << int{c.anchor_y};
    }
}

}  // namespace

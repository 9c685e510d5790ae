// The tone curve against a plain model written out here: each step as an
// exact fraction rounded down, gamma as exact integer powers and roots where
// its exponent is a whole number or the inverse of one, and within 2 levels
// of the real power for every other gamma; auto levels against histograms
// worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "pixfold/prepare.hpp"
#include "pixfold/tone.hpp"

using namespace pixfold;

namespace {

// Kept in 64 bits so that products of levels stay exact. The cases below put it at 65280, which is
// 255 * 256.
constexpr std::int64_t WHITE = GreyPicture::WHITE;

// ---- The model -------------------------------------------------------------

std::int64_t floor_divide(std::int64_t a, std::int64_t b)
{
    // C++ division rounds towards zero, so one is taken off when the division is inexact and the
    // signs differ: -7 / 2 gives -3, then -4.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Holds a result between black and white, as the steps below can overshoot at either end.
std::int64_t held(std::int64_t level) { return std::clamp<std::int64_t>(level, 0, WHITE); }

// The largest r with r^n <= value, by bisection.
std::uint64_t root(std::uint64_t value, int n)
{
    // The loop keeps low^n <= value < high^n, so value must be below 65536^n. `middle` is at most
    // 65535, so even its fourth power fits in 64 bits.
    std::uint64_t low = 0;
    std::uint64_t high = 65536;
    while (high - low > 1) {
        const std::uint64_t middle = (low + high) / 2;
        std::uint64_t power = 1;
        for (int i = 0; i < n; ++i) {
            power *= middle;
        }
        (power <= value ? low : high) = middle;
    }
    return low;
}

// WHITE * (level / WHITE)^(100 / gamma) rounded down, exactly, for the gammas
// whose exponent is 4, 2, 1/2 or 1/4.
std::int64_t exact_gamma(std::int64_t level, unsigned gamma)
{
    const auto l = static_cast<std::uint64_t>(level);
    const auto w = static_cast<std::uint64_t>(WHITE);
    switch (gamma) {
    case 25: return static_cast<std::int64_t>(l * l * l * l / (w * w * w));  // below 2^64: l <= w < 2^16
    case 50: return static_cast<std::int64_t>(l * l / w);
    // WHITE moves under the root: WHITE * sqrt(l / WHITE) is sqrt(l * WHITE), and the fourth root
    // takes WHITE^3 in the same way. This leaves a single rounding, at the end.
    case 200: return static_cast<std::int64_t>(root(l * w, 2));
    case 400: return static_cast<std::int64_t>(root(l * w * w * w, 4));
    default: ADD_FAILURE() << "no exact model for gamma " << gamma; return 0;
    }
}

std::int64_t model_stretch(std::int64_t level, std::int64_t black, std::int64_t white)
{
    // `white` must be above `black`. With black 23040 and white 41216, level 32128 lies halfway
    // and gives 9088 * 65280 / 18176 = 32640. Levels outside the range fall below 0 or above WHITE
    // and are held there.
    return held(floor_divide((level - black) * WHITE, white - black));
}

// Neither operand is negative, so plain division already rounds down.
std::int64_t model_brightness(std::int64_t level, std::int64_t percent) { return held(level * percent / 100); }

std::int64_t model_contrast(std::int64_t level, std::int64_t percent)
{
    // The pivot is 128 * 256, slightly above half of WHITE, which is 32640. Levels below it give a
    // negative product, hence floor_divide: level 1 at 33 % gives -1081311 / 100, rounded down to
    // -10814, and so 21954.
    constexpr std::int64_t MID = 32768;
    return held(MID + floor_divide((level - MID) * percent, 100));
}

// ---- Pictures --------------------------------------------------------------

// A grey picture whose levels are those of `levels` in turn, repeated.
GreyPicture picture_of(std::initializer_list<std::int64_t> levels)
{
    // The pattern follows storage order: with two levels, even places take the first and odd
    // places the second. The list must not be empty, since its size is the divisor.
    GreyPicture grey;
    std::size_t i = 0;
    for (std::uint16_t& level : grey.levels) {
        level = static_cast<std::uint16_t>(*(levels.begin() + static_cast<std::ptrdiff_t>(i++ % levels.size())));
    }
    return grey;
}

// A dull photo: greys from 90 to 160 (up to 161 less a level), and a few
// specks far outside.
GreyPicture low_contrast_picture(std::uint32_t seed, std::size_t specks)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(90 * 256, 161 * 256 - 1);
    GreyPicture grey;
    for (std::uint16_t& value : grey.levels) {
        value = static_cast<std::uint16_t>(level(random));
    }
    // Specks alternate between dark and light, starting with dark. A place can be drawn twice, so
    // `specks` is an upper limit on how many the picture holds.
    for (std::size_t i = 0; i < specks; ++i) {
        grey.levels.at(random() % grey.levels.size()) = static_cast<std::uint16_t>(i % 2 == 0 ? 10 * 256 : 250 * 256);
    }
    return grey;
}

// Brightness, contrast and gamma are in hundredths, so 100 leaves a level as it is. The other
// options keep their defaults.
ToneOptions tone_of(unsigned brightness, unsigned contrast, unsigned gamma, bool auto_levels = false)
{
    ToneOptions tone;
    tone.brightness = static_cast<std::uint16_t>(brightness);
    tone.contrast = static_cast<std::uint16_t>(contrast);
    tone.gamma = static_cast<std::uint16_t>(gamma);
    tone.auto_levels = auto_levels;
    return tone;
}

// ---- Tests -----------------------------------------------------------------

TEST(ToneCurve, TheDefaultsGiveEveryLevelBack)
{
    // A dull picture with specks is used because auto levels would visibly change it, so the test
    // also fails if they were on by default.
    const GreyPicture dull = low_contrast_picture(1, 20);
    const ToneCurve curve(dull, ToneOptions{});
    for (std::int32_t level = 0; level <= WHITE; ++level) {
        ASSERT_EQ(curve(level), level);
    }
}

TEST(ToneCurve, EachStepIsTheModelsFraction)
{
    const GreyPicture flat;  // black only: auto levels has nothing to stretch
    // Takes in both ends, 0 and 400, and the neighbours of 100, where a rounding slip would show
    // as a shift of one level. Each curve changes one setting and leaves the other two at 100.
    for (const unsigned percent : {0U, 1U, 33U, 99U, 100U, 101U, 150U, 399U, 400U}) {
        const ToneCurve brightness(flat, tone_of(percent, 100, 100));
        const ToneCurve contrast(flat, tone_of(100, percent, 100));
        for (std::int32_t level = 0; level <= WHITE; ++level) {
            ASSERT_EQ(brightness(level), model_brightness(level, percent)) << percent << " % at " << level;
            ASSERT_EQ(contrast(level), model_contrast(level, percent)) << percent << " % at " << level;
        }
    }
}

TEST(ToneCurve, HandWorkedLevels)
{
    const GreyPicture flat;
    struct Case {
        ToneOptions tone;
        std::int32_t level;
        std::int32_t toned;
    };
    for (const Case& c : {
             Case{tone_of(150, 100, 100), 1000, 1500},
             Case{tone_of(150, 100, 100), 50000, 65280},       // held at white
             Case{tone_of(0, 100, 100), 65280, 0},             // no light at all
             Case{tone_of(100, 50, 100), 0, 16384},            // halfway to mid grey
             Case{tone_of(100, 50, 100), 65280, 49024},
             Case{tone_of(100, 200, 100), 20000, 7232},        // 32768 - 2 * 12768
             Case{tone_of(100, 33, 100), 1, 21954},            // 32768 - 10813.11, rounded down
             Case{tone_of(100, 0, 100), 12345, 32768},         // flat mid grey
             Case{tone_of(100, 400, 100), 40000, 61696},       // 32768 + 4 * 7232
             Case{tone_of(100, 400, 100), 45000, 65280},       // 32768 + 4 * 12232, held at white
             Case{tone_of(100, 100, 50), 32640, 16320},        // half white, squared
             Case{tone_of(100, 100, 200), 16320, 32640},       // a quarter of white, its square root
             Case{tone_of(200, 50, 200), 8160, 40027},         // 16320, then 24544, then sqrt(24544 * 65280)
         }) {
        // Equality is exact here, also for the gamma cases, while the gamma tests below allow a
        // difference of 2.
        EXPECT_EQ(ToneCurve(flat, c.tone)(c.level), c.toned)
            << c.tone.brightness << " " << c.tone.contrast << " " << c.tone.gamma << " at " << c.level;
    }
}

TEST(GammaLevel, IsTheExactPowerWhereItIsAWholeNumberOrItsInverse)
{
    for (const unsigned gamma : {25U, 50U, 200U, 400U}) {
        for (std::int32_t level = 0; level <= WHITE; ++level) {
            const std::int64_t exact = exact_gamma(level, gamma);
            const std::int32_t fast = gamma_level(level, gamma);
            // `exact` has 64 bits, so the subtraction is signed and cannot wrap.
            ASSERT_LE(std::abs(fast - exact), 2) << "gamma " << gamma << " at " << level;
        }
    }
}

TEST(GammaLevel, IsWithinTwoOfThePowerForEveryGamma)
{
    for (unsigned gamma = 10; gamma <= 500; ++gamma) {
        const double exponent = 100.0 / gamma;
        std::int32_t before = 0;
        // Gammas divisible by 7 are checked at every level, the others at every 97th, which makes
        // 673 levels each.
        for (std::int32_t level = 0; level <= WHITE; level += gamma % 7 == 0 ? 1 : 97) {
            const double power = static_cast<double>(WHITE) * std::pow(static_cast<double>(level) / WHITE, exponent);
            const std::int32_t fast = gamma_level(level, gamma);
            ASSERT_LE(std::abs(fast - power), 2.0) << "gamma " << gamma << " at " << level;
            ASSERT_GE(fast, before) << "gamma " << gamma << " at " << level;  // never darker for a lighter grey
            before = fast;
        }
        // Black and white stay; a lighter gamma lifts the mid greys, a darker one lowers them.
        EXPECT_EQ(gamma_level(0, gamma), 0);
        // Needed besides the loop, because steps of 97 end at 65184 and never reach white.
        EXPECT_EQ(gamma_level(static_cast<std::int32_t>(WHITE), gamma), WHITE);
        // 32640 is exactly half of WHITE, far enough from both fixed ends for a gamma just beside
        // 100 to move it.
        const std::int32_t mid = gamma_level(32640, gamma);
        EXPECT_TRUE(gamma > 100 ? mid > 32640 : gamma < 100 ? mid < 32640 : mid == 32640) << gamma;
    }
}

TEST(AutoLevelRange, TakesTheFirstAndNinetyNinthPercentileOfTheCountedGreys)
{
    struct Case {
        const char* what;
        GreyPicture grey;
        LevelRange range;
    };
    // Greys 55 and 60 half each, with specks: 1 in 128 is below 1 %, 2 are above.
    const GreyPicture plain = picture_of({55 * 256, 60 * 256 + 255});
    GreyPicture one_dark_speck = plain;
    GreyPicture two_dark_specks = plain;
    GreyPicture one_speck_each_way = plain;
    // One speck in 128 is 0.78 % of the levels and two are 1.56 %, on either side of the 1 %
    // limit. The offsets 64 and 2 are even like i, so each speck replaces one of the darker greys.
    for (std::size_t i = 0; i < plain.levels.size(); i += 128) {
        one_dark_speck.levels.at(i) = 10 * 256 + 7;
        two_dark_specks.levels.at(i) = 10 * 256;
        two_dark_specks.levels.at(i + 64) = 10 * 256 + 255;
        one_speck_each_way.levels.at(i) = 200 * 256;
        one_speck_each_way.levels.at(i + 2) = 20 * 256;
    }
    // Four levels in six are pure black or white. If they counted, the range would run from 0 to
    // the top instead of spanning the two greys.
    GreyPicture on_paper = picture_of({0, 60 * 256, WHITE, 70 * 256 + 3, WHITE, WHITE});
    for (const Case& c : {
             // Ranges end on whole grey steps of 256 levels: black is the start of the darkest
             // step kept, white the end of the lightest. So 60 * 256 + 255 gives 61 * 256, and 70
             // * 256 + 3 gives 71 * 256. Where fewer than two steps hold counted greys, the whole
             // range is expected, which leaves the levels unstretched.
             Case{"no specks", plain, {55 * 256, 61 * 256}},
             Case{"one speck in 128 is cut off", one_dark_speck, {55 * 256, 61 * 256}},
             Case{"two are not", two_dark_specks, {10 * 256, 61 * 256}},
             Case{"one at each end", one_speck_each_way, {55 * 256, 61 * 256}},
             Case{"black and white do not count", on_paper, {60 * 256, 71 * 256}},
             Case{"paper alone has no range", picture_of({0, WHITE}), {0, static_cast<std::int32_t>(WHITE)}},
             Case{"nor has one grey step", picture_of({0, 77 * 256, 77 * 256 + 255, WHITE}),
                  {0, static_cast<std::int32_t>(WHITE)}},
             Case{"the darkest and the lightest steps", picture_of({1, 255, WHITE - 1}), {0, static_cast<std::int32_t>(WHITE)}},
         }) {
        const LevelRange range = auto_level_range(c.grey);
        EXPECT_EQ(range.black, c.range.black) << c.what;
        EXPECT_EQ(range.white, c.range.white) << c.what;
    }
}

TEST(ToneCurve, AutoLevelsGiveADullPictureTheWholeRange)
{
    for (std::uint32_t seed = 0; seed < 4; ++seed) {
        // Even together the specks stay under 1 %, so they cannot move either end of the range.
        const GreyPicture dull = low_contrast_picture(seed, 100);  // 100 specks: 0.6 %
        const LevelRange range = auto_level_range(dull);
        EXPECT_EQ(range.black, 90 * 256) << seed;
        EXPECT_EQ(range.white, 161 * 256) << seed;
        const ToneCurve curve(dull, tone_of(100, 100, 100, true));
        // Each starts at the opposite end, so the first grey replaces it. The level just above
        // range.black stretches to 65280 / 18176, rounded down to 3, which is why `darkest` may be
        // up to 3 below.
        std::int64_t darkest = WHITE;
        std::int64_t lightest = 0;
        for (const std::uint16_t level : dull.levels) {
            const std::int32_t toned = curve(level);
            ASSERT_EQ(toned, model_stretch(level, range.black, range.white));
            // Specks are left out because they are held at 0 and WHITE: with them, both checks
            // after the loop could pass whatever the other greys did.
            if (level >= 90 * 256 && level < 161 * 256) {
                darkest = std::min<std::int64_t>(darkest, toned);
                lightest = std::max<std::int64_t>(lightest, toned);
            }
        }
        // The picture's own greys now reach from black to within a grey step of white.
        EXPECT_LE(darkest, 3) << seed;
        EXPECT_GE(lightest, WHITE - 256) << seed;
    }
}

TEST(ToneCurve, StepsComeInTheirOrder)
{
    const GreyPicture dull = low_contrast_picture(7, 0);
    const LevelRange range = auto_level_range(dull);
    // All settings differ from 100, so swapped steps change the result. A stretched level of 32640
    // becomes 42432 by brightness, 49196 by contrast and 56670 by gamma; contrast before
    // brightness would give 42315 instead of 49196.
    const ToneCurve curve(dull, tone_of(130, 170, 200, true));
    for (std::int32_t level = 0; level <= WHITE; level += 13) {
        const std::int64_t stretched = model_stretch(level, range.black, range.white);
        const std::int64_t toned = exact_gamma(model_contrast(model_brightness(stretched, 130), 170), 200);
        // The model is exact up to gamma, the last step, so the tolerance is that of gamma_level
        // alone.
        ASSERT_LE(std::abs(curve(level) - toned), 2) << level;
    }
}

// Lighting with tone settings is lighting the toned levels, whatever the
// dithering, orientation or inversion after it.
TEST(LightPicture, TonesTheLevelsFirst)
{
    const GreyPicture dull = low_contrast_picture(3, 50);
    for (const ToneOptions& settings : {tone_of(100, 100, 100, true), tone_of(60, 100, 100), tone_of(100, 250, 100),
                                        tone_of(120, 80, 35, true)}) {
        const ToneCurve curve(dull, settings);
        GreyPicture toned;
        // The curve is built from `dull`, so with auto levels on, the range is that of the untoned
        // picture.
        std::transform(dull.levels.begin(), dull.levels.end(), toned.levels.begin(),
                       [&](std::uint16_t level) { return static_cast<std::uint16_t>(curve(level)); });
        for (const Dithering dithering :
             {Dithering::none, Dithering::floyd_steinberg, Dithering::atkinson, Dithering::bayer}) {
            ToneOptions tone = settings;
            tone.dithering = dithering;
            tone.threshold = 100;
            // Each of the three later steps is switched on with one kind of dithering, and none of
            // them with Dithering::none.
            tone.rotate_180 = dithering == Dithering::atkinson;
            tone.mirror = dithering == Dithering::bayer;
            tone.invert = dithering == Dithering::floyd_steinberg;
            // `plain` repeats the later steps but keeps the default tone, which gives every level
            // back, so the two sides differ only in where the toning happens.
            ToneOptions plain;
            plain.dithering = dithering;
            plain.threshold = tone.threshold;
            plain.rotate_180 = tone.rotate_180;
            plain.mirror = tone.mirror;
            plain.invert = tone.invert;
            EXPECT_EQ(light_picture(dull, tone), light_picture(toned, plain)) << static_cast<int>(dithering);
            // Shows that the settings really change the lit picture; otherwise the equality above
            // could hold with the tone ignored.
            EXPECT_NE(light_picture(dull, tone), light_picture(dull, plain)) << static_cast<int>(dithering);
        }
    }
}

}  // namespace

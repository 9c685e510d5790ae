/*
 * Holds the operations that reorient a finished display frame in place to three independent
 * measures: a model that moves one pixel at a time, single bytes worked out by hand, and the frame
 * that picture preparation gives with the same settings. Since the operations change the frame
 * they are given, each check works on a fresh copy. Quarter turns are the exception, which must be
 * refused with the frame untouched.
 */
#include "pixfold/frame_orientation.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pixel_model.hpp"
#include "pixfold/prepare.hpp"

namespace pixfold {
namespace {

// The frame's pixels moved one at a time, as the display shows them, by the
// plain per-pixel model of the layout: turned (by the rotation, then by
// rotate-180), then mirrored, then flipped, then inverted.
DisplayImage model_oriented(const DisplayImage& frame, const ToneOptions& tone)
{
    LitPicture picture = model_display_picture(frame);
    // Takes a function from a pixel's old place to its new one. The result is built in a second
    // picture, because writing into the first would overwrite pixels not yet read, and then
    // replaces it, so successive moves add up.
    const auto moved = [&](auto to) {
        LitPicture result;
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                const auto [tx, ty] = to(x, y);
                result.set_lit(tx, ty, picture.lit(x, y));
            }
        }
        picture = result;
    };
    // Pixel (3, 9) goes to (252, 54).
    const auto half_turn = [](std::size_t x, std::size_t y) { return std::pair{255 - x, 63 - y}; };
    if (tone.rotation == Rotation::degrees_180) {
        moved(half_turn);
    }
    // A separate step, not an alternative to the rotation: with both set the two half turns
    // cancel, and (3, 9) is back where it started.
    if (tone.rotate_180) {
        moved(half_turn);
    }
    if (tone.mirror) {
        moved([](std::size_t x, std::size_t y) { return std::pair{255 - x, y}; });
    }
    if (tone.flip) {
        moved([](std::size_t x, std::size_t y) { return std::pair{x, 63 - y}; });
    }
    if (tone.invert) {
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                picture.set_lit(x, y, !picture.lit(x, y));
            }
        }
    }
    // Packed into the display's layout again, so that the test can compare whole frames byte for
    // byte.
    return model_frame(picture);
}

TEST(FrameOrientation, EverySettingMovesThePixelsAsTheModelDoes)
{
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const auto frame = random_bytes<DISPLAY_IMAGE_SIZE>(seed);
        // Five settings, one bit each, give 32 combinations, including those that cancel out, such
        // as mirror and flip with one half turn.
        for (int flags = 0; flags < 32; ++flags) {
            ToneOptions tone;
            tone.invert = (flags & 1) != 0;
            tone.rotate_180 = (flags & 2) != 0;
            tone.mirror = (flags & 4) != 0;
            tone.flip = (flags & 8) != 0;
            tone.rotation = (flags & 16) != 0 ? Rotation::degrees_180 : Rotation::degrees_0;
            DisplayImage oriented = frame;
            EXPECT_TRUE(orient_frame(oriented, tone));
            EXPECT_EQ(oriented, model_oriented(frame, tone)) << "seed " << seed << ", flags " << flags;
        }
    }
}

// A quarter turn would make the 256 x 64 frame 64 x 256, which the display's layout cannot hold.
TEST(FrameOrientation, AQuarterTurnIsRefusedLeavingTheFrame)
{
    const auto frame = random_bytes<DISPLAY_IMAGE_SIZE>(4);
    for (const Rotation rotation : {Rotation::degrees_90, Rotation::degrees_270}) {
        ToneOptions tone;
        tone.rotation = rotation;
        // Makes a partial change visible: a function that inverted before it refused the rotation
        // would fail the comparison below.
        tone.invert = true;
        DisplayImage oriented = frame;
        EXPECT_FALSE(orient_frame(oriented, tone));
        EXPECT_EQ(oriented, frame);
    }
}

TEST(FrameOrientation, EachOperationByHand)
{
    // Pixel (3, 9) alone: byte 256 * 1 + 3, bit 1.
    DisplayImage one{};
    // Off both centre lines, so that each move takes the pixel to a different byte or bit.
    one[259] = 0x02;
    DisplayImage frame = one;
    mirror_frame(frame);  // to (252, 9)
    DisplayImage expected{};
    // Column 255 - 3 = 252 in the same page; the bit stays, as the row does.
    expected[256 + 252] = 0x02;
    EXPECT_EQ(frame, expected);
    frame = one;
    flip_frame(frame);  // to (3, 54): page 6, bit 6
    expected = {};
    // Row 63 - 9 = 54 is 6 * 8 + 6, so the page and the bit within it both change.
    expected[6 * 256 + 3] = 0x40;
    EXPECT_EQ(frame, expected);
    frame = one;
    rotate_frame_180(frame);  // to (252, 54)
    expected = {};
    expected[6 * 256 + 252] = 0x40;
    EXPECT_EQ(frame, expected);
    frame = one;
    invert_frame(frame);
    expected.fill(0xFF);
    // 0xFF without bit 1: the one lit pixel is now the only dark one.
    expected[259] = 0xFD;
    EXPECT_EQ(frame, expected);
}

TEST(FrameOrientation, AFrameOrientedAsPreparedIsThePreparedFrame)
{
    // A frame-sized picture of black and white pixels is its own frame, so
    // orienting its plain frame gives what preparation with the settings gives.
    const auto bits = random_bytes<256 * 64 / 8>(9);
    // Every pixel starts as opaque white. The loop below sets only the three colour bytes to 0, so
    // black pixels stay opaque.
    std::vector<std::uint8_t> rgba(4 * 256 * 64, 255);
    LitPicture lit;
    for (std::size_t i = 0; i < 256 * 64; ++i) {
        if (((bits[i / 8] >> (i % 8)) & 1) != 0) {
            rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 0;
            // Black in the picture is lit in the frame, so both descriptions of the picture are
            // filled from the same bit.
            lit.set_lit(i % 256, i / 256);
        }
    }
    const RgbaPicture picture{rgba.data(), 256, 64};
    for (int flags = 0; flags < 32; ++flags) {
        PrepareOptions options;
        options.tone.invert = (flags & 1) != 0;
        options.tone.rotate_180 = (flags & 2) != 0;
        options.tone.mirror = (flags & 4) != 0;
        options.tone.flip = (flags & 8) != 0;
        options.tone.rotation = (flags & 16) != 0 ? Rotation::degrees_180 : Rotation::degrees_0;
        LitPicture prepared;
        ASSERT_EQ(prepare_picture(picture, options, prepared), PrepareStatus::ok);
        // Built anew for each combination, as orient_frame() changes it in place.
        DisplayImage frame = frame_of(lit);
        ASSERT_TRUE(orient_frame(frame, options.tone));
        EXPECT_EQ(frame, frame_of(prepared)) << flags;
    }
}

}  // namespace
}  // namespace pixfold

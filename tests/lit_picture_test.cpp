/*
 * Checks how LitPicture stores 256 by 64 pixels and how frame_of packs them into a 2048-byte
 * DisplayImage. Hand-computed positions come first, then each pixel alone, then random pairs that
 * test linearity. The last two belong together: single pixels fix the whole mapping only if frames
 * combine by exclusive or.
 */
#include <gtest/gtest.h>

#include <random>

#include "pixfold/lit_picture.hpp"

using namespace pixfold;

TEST(LitPicture, StartsUnlitAndSetsOnePixelAtATime)
{
    LitPicture picture;
    EXPECT_TRUE(picture == LitPicture{});
    picture.set_lit(255, 0);
    picture.set_lit(3, 63);
    // Clearing a pixel set just before shows that the third argument turns it off, so only (255,
    // 0) stays lit.
    picture.set_lit(3, 63, false);
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            ASSERT_EQ(picture.lit(x, y), x == 255 && y == 0) << x << ", " << y;
        }
    }
}

TEST(LitPicture, CornersLandOnTheirBits)
{
    struct Corner {
        std::size_t x, y, byte;
        unsigned char value;
    };
    // For (13, 42), the row of bytes is 42 / 8 = 5, the byte 5 * 256 + 13 = 1293 and the bit 42 %
    // 8 = 2, hence 0x04. The last two entries straddle the step from one row of bytes to the next.
    for (const Corner corner : {Corner{0, 0, 0, 0x01}, Corner{255, 0, 255, 0x01}, Corner{0, 63, 1792, 0x80},
                                Corner{255, 63, 2047, 0x80}, Corner{13, 42, 1293, 0x04}, Corner{8, 7, 8, 0x80},
                                Corner{8, 8, 264, 0x01}}) {
        LitPicture picture;
        picture.set_lit(corner.x, corner.y);
        DisplayImage expected{};
        expected[corner.byte] = corner.value;
        EXPECT_EQ(frame_of(picture), expected) << corner.x << ", " << corner.y;
    }
}

// The frame of a picture is linear over GF(2) in its pixels: the empty
// picture and the 16,384 of one lit pixel determine it, once it is shown to
// be linear. A lone pixel (x, y) is bit y % 8 of byte 256 * (y / 8) + x.
TEST(LitPicture, EachPixelAloneSetsItsOwnBit)
{
    // Linearity needs the empty picture to give an all-zero frame.
    ASSERT_EQ(frame_of(LitPicture{}), DisplayImage{});
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            LitPicture picture;
            picture.set_lit(x, y);
            DisplayImage expected{};
            expected[256 * (y / 8) + x] = static_cast<unsigned char>(1U << (y % 8));
            ASSERT_EQ(frame_of(picture), expected) << "(" << x << ", " << y << ")";
        }
    }
}

TEST(LitPicture, FrameIsLinear)
{
    // The fixed seed gives the same twenty pairs on every run, so a failing pair number can be
    // reproduced.
    std::mt19937 random(5);
    for (int n = 0; n < 20; ++n) {
        LitPicture a;
        LitPicture b;
        LitPicture sum;
        for (std::size_t y = 0; y < 64; ++y) {
            for (std::size_t x = 0; x < 256; ++x) {
                const auto bits = random();
                a.set_lit(x, y, (bits & 1U) != 0);
                b.set_lit(x, y, (bits & 2U) != 0);
                sum.set_lit(x, y, a.lit(x, y) != b.lit(x, y));
            }
        }
        const DisplayImage fa = frame_of(a);
        const DisplayImage fb = frame_of(b);
        DisplayImage expected;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expected[i] = static_cast<unsigned char>(fa[i] ^ fb[i]);
        }
        ASSERT_EQ(frame_of(sum), expected) << "pair " << n;
    }
}

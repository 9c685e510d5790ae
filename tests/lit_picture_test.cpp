#include <gtest/gtest.h>

#include "pixel_model.hpp"
#include "pixfold/lit_picture.hpp"

using namespace pixfold;

TEST(LitPicture, StartsUnlitAndSetsOnePixelAtATime)
{
    LitPicture picture;
    EXPECT_TRUE(picture == LitPicture{});
    picture.set_lit(255, 0);
    picture.set_lit(3, 63);
    picture.set_lit(3, 63, false);
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            ASSERT_EQ(picture.lit(x, y), x == 255 && y == 0) << x << ", " << y;
        }
    }
}

TEST(LitPicture, FrameFollowsTheModel)
{
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        const DisplayImage frame = random_bytes<DISPLAY_IMAGE_SIZE>(seed);
        const LitPicture picture = model_display_picture(frame);
        ASSERT_EQ(frame_of(picture), frame) << "seed " << seed;
        ASSERT_EQ(model_frame(picture), frame) << "seed " << seed;
    }
}

TEST(LitPicture, CornersLandOnTheirBits)
{
    struct Corner {
        std::size_t x, y, byte;
        unsigned char value;
    };
    for (const Corner corner : {Corner{0, 0, 0, 0x01}, Corner{255, 0, 255, 0x01}, Corner{0, 63, 1792, 0x80},
                                Corner{255, 63, 2047, 0x80}}) {
        LitPicture picture;
        picture.set_lit(corner.x, corner.y);
        DisplayImage expected{};
        expected[corner.byte] = corner.value;
        EXPECT_EQ(frame_of(picture), expected) << corner.x << ", " << corner.y;
    }
}

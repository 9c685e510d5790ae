// The inverse conversion is affine over GF(2) in the pixel bytes, with the
// header fixed: the zero frame and the frames of one bit set determine it.
// The tests hold it to that property, to the header, and to the BMP each
// single bit must give, worked out from the layouts (layout.hpp).
#include <gtest/gtest.h>

#include <algorithm>

#include "conversions.hpp"
#include "pixel_model.hpp"
#include "pixfold/bitmap_header.hpp"

using namespace pixfold;

namespace {

std::uint32_t little_endian(const SourceBlock& bytes, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | bytes[offset + i];
    }
    return value;
}

struct HeaderField {
    const char* name;
    std::size_t offset;
    std::size_t size;
    std::uint32_t value;
};

TEST(ConvertToBitmap, WritesTheStandardHeader)
{
    const HeaderField fields[] = {
        {"signature", 0, 2, 'B' | 'M' << 8},
        {"file size", 2, 4, 2110},
        {"reserved", 6, 2, 0},
        {"reserved", 8, 2, 0},
        {"pixel data offset", 10, 4, 62},
        {"information header size", 14, 4, 40},
        {"width", 18, 4, 256},
        {"height, positive for bottom-up", 22, 4, 64},
        {"planes", 26, 2, 1},
        {"bits per pixel", 28, 2, 1},
        {"compression", 30, 4, 0},
        {"image size", 34, 4, 2048},
        {"horizontal pixels per metre", 38, 4, 2835},
        {"vertical pixels per metre", 42, 4, 2835},
        {"colours used", 46, 4, 2},
        {"colours important", 50, 4, 2},
        {"colour 0: black", 54, 4, 0x00000000},
        {"colour 1: white", 58, 4, 0x00FFFFFF},
    };
    const SourceBlock bitmap = unfold(random_bytes<DISPLAY_IMAGE_SIZE>(5));
    for (const auto& field : fields) {
        EXPECT_EQ(little_endian(bitmap, field.offset, field.size), field.value) << field.name;
    }
}

// The zero frame and each of the 16,384 frames with one bit set: a lit
// pixel is palette index 0, black, every other pixel white.
TEST(ConvertToBitmap, EachBitAloneBlackensItsOwnPixel)
{
    SourceBlock all_white{};
    std::copy(BITMAP_HEADER.begin(), BITMAP_HEADER.end(), all_white.begin());
    std::fill(all_white.begin() + PIXEL_DATA_OFFSET, all_white.end(), 0xFF);
    ASSERT_EQ(unfold(DisplayImage{}), all_white) << "the zero frame";
    for (std::size_t offset = 0; offset < DISPLAY_IMAGE_SIZE; ++offset) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            DisplayImage display{};
            display[offset] = static_cast<unsigned char>(1U << bit);
            // Byte x of page p is column x, rows 8p to 8p + 7 from bit 0 down.
            const std::size_t x = offset % 256;
            const std::size_t y = 8 * (offset / 256) + bit;
            SourceBlock expected = all_white;
            expected[PIXEL_DATA_OFFSET + 32 * (63 - y) + x / 8] = static_cast<unsigned char>(0xFF ^ (0x80U >> (x % 8)));
            ASSERT_EQ(unfold(display), expected) << "byte " << offset << ", bit " << bit;
        }
    }
}

// With the single bits above, this pins down every frame.
TEST(ConvertToBitmap, IsAffine)
{
    EXPECT_EQ(first_seed_not_affine<DISPLAY_IMAGE_SIZE>(unfold), 0U);
}

}  // namespace

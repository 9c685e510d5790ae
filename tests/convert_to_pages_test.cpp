// The conversion is affine over GF(2): every output bit is an input bit,
// inverted. So fold(a ^ b) == fold(a) ^ fold(b) ^ fold(zero), and the zero
// block with the blocks of one bit set determine it. The tests hold it to
// that property and to the frame each single bit must give, worked out from
// the layouts (layout.hpp) byte by byte rather than pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>

#include "conversions.hpp"
#include "pixel_model.hpp"

using namespace pixfold;

namespace {

// Pixel bytes cleared, then one byte set: the expected frame is all 0xFF but
// for one byte, worked out by hand from the layouts.
struct SinglePixelCase {
    const char* name;
    std::size_t source_offset;
    unsigned char source_byte;
    std::size_t display_offset;
    unsigned char display_byte;
};

TEST(ConvertToPages, SinglePixelsLandOnTheirColumnByte)
{
    const SinglePixelCase cases[] = {
        {"top left (0, 0)", 2078, 0x80, 0, 0xFE},
        {"top right (255, 0)", 2109, 0x01, 255, 0xFE},
        {"bottom left (0, 63)", 62, 0x80, 1792, 0x7F},
        {"bottom right (255, 63)", 93, 0x01, 2047, 0x7F},
        {"inside (13, 42)", 735, 0x04, 1293, 0xFB},
        {"last row of page 0 (8, 7)", 1855, 0x80, 8, 0x7F},
        {"first row of page 1 (8, 8)", 1823, 0x80, 264, 0xFE},
    };
    for (const auto& c : cases) {
        SourceBlock source{};
        source[c.source_offset] = c.source_byte;
        DisplayImage expected;
        expected.fill(0xFF);
        expected[c.display_offset] = c.display_byte;
        EXPECT_EQ(fold(source), expected) << c.name;
    }
}

// The zero block and each of the 16,880 blocks with one bit set: a header
// bit changes nothing, a pixel bit clears exactly its own display bit.
TEST(ConvertToPages, EachBitAloneDarkensItsOwnPixelOrNothing)
{
    DisplayImage all_lit;
    all_lit.fill(0xFF);
    ASSERT_EQ(fold(SourceBlock{}), all_lit) << "the zero block";
    for (std::size_t offset = 0; offset < SOURCE_BLOCK_SIZE; ++offset) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            SourceBlock source{};
            source[offset] = static_cast<unsigned char>(1U << bit);
            DisplayImage expected = all_lit;
            if (offset >= PIXEL_DATA_OFFSET) {
                // Stored rows run bottom up, 32 bytes each, the leftmost pixel in bit 7.
                const std::size_t x = 8 * ((offset - PIXEL_DATA_OFFSET) % 32) + 7 - bit;
                const std::size_t y = 63 - (offset - PIXEL_DATA_OFFSET) / 32;
                expected[256 * (y / 8) + x] = static_cast<unsigned char>(0xFF ^ (1U << (y % 8)));
            }
            ASSERT_EQ(fold(source), expected) << "byte " << offset << ", bit " << bit;
        }
    }
}

// With the single bits above, this pins down every block.
TEST(ConvertToPages, IsAffine)
{
    EXPECT_EQ(first_seed_not_affine<SOURCE_BLOCK_SIZE>(fold), 0U);
}

}  // namespace

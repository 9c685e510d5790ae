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

TEST(ConvertToPages, TopRowFillsBitZeroOfPageZero)
{
    SourceBlock source{};
    std::fill(source.begin() + 2078, source.end(), 0xFF);
    DisplayImage expected;
    std::fill(expected.begin(), expected.begin() + 256, 0xFE);
    std::fill(expected.begin() + 256, expected.end(), 0xFF);
    EXPECT_EQ(fold(source), expected);
}

TEST(ConvertToPages, UniformPixelDataGivesInverseFrame)
{
    const unsigned char fills[] = {0x00, 0xFF};
    for (const unsigned char pixels : fills) {
        SourceBlock source{};
        std::fill(source.begin() + 62, source.end(), pixels);
        DisplayImage expected;
        expected.fill(static_cast<unsigned char>(~pixels));
        EXPECT_EQ(fold(source), expected) << "pixel bytes " << int{pixels};
    }
}

// Every one of the 16384 pixels alone: exactly its own display bit goes dark.
TEST(ConvertToPages, EachPixelMovesToItsModelPosition)
{
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            SourceBlock source{};
            source[static_cast<std::size_t>(62 + 32 * (63 - y) + x / 8)] =
                static_cast<unsigned char>(0x80u >> (x % 8));
            ASSERT_EQ(fold(source), model_pages(source)) << "pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(ConvertToPages, MatchesModelOnPatterns)
{
    const unsigned char row_patterns[] = {0xAA, 0x55, 0xF0, 0x0F, 0x81, 0x7E};
    for (const unsigned char pattern : row_patterns) {
        SourceBlock source{};
        for (std::size_t i = 62; i < source.size(); ++i) {
            const std::size_t stored_row = (i - 62) / 32;
            // Alternate with the complement from row to row: a checkerboard for 0xAA.
            source[i] = stored_row % 2 == 0 ? pattern : static_cast<unsigned char>(~pattern);
        }
        EXPECT_EQ(fold(source), model_pages(source)) << "pattern " << int{pattern};
    }
}

TEST(ConvertToPages, MatchesModelOnRandomBlocks)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const SourceBlock source = random_bytes<SOURCE_BLOCK_SIZE>(seed);
        ASSERT_EQ(fold(source), model_pages(source)) << "seed " << seed;
    }
}

TEST(ConvertToPages, HeaderBytesNeverMatter)
{
    const SourceBlock source = random_bytes<SOURCE_BLOCK_SIZE>(7);
    const DisplayImage reference = fold(source);
    for (std::uint32_t seed = 100; seed < 110; ++seed) {
        SourceBlock other = source;
        const auto header = random_bytes<PIXEL_DATA_OFFSET>(seed);
        std::copy(header.begin(), header.end(), other.begin());
        EXPECT_EQ(fold(other), reference) << "seed " << seed;
    }
}

}  // namespace

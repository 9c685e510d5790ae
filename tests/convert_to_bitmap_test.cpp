#include <gtest/gtest.h>

#include <algorithm>

#include "bytes.hpp"
#include "conversions.hpp"
#include "pixel_model.hpp"
#include "test_files.hpp"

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

TEST(ConvertToBitmap, LitPixelsAreBlackOnTheModel)
{
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        const DisplayImage display = random_bytes<DISPLAY_IMAGE_SIZE>(seed);
        ASSERT_TRUE(model_source_picture(unfold(display)) == model_display_picture(display)) << "seed " << seed;
    }
}

TEST(RoundTrip, FoldUndoesUnfold)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const DisplayImage display = random_bytes<DISPLAY_IMAGE_SIZE>(seed);
        ASSERT_EQ(fold(unfold(display)), display) << "seed " << seed;
    }
}

TEST(RoundTrip, UnfoldKeepsThePixelsOfTheExample)
{
    const std::string file = read_whole_file(EXAMPLE_PICTURE);
    ASSERT_EQ(file.size(), SOURCE_BLOCK_SIZE);
    const auto example = buffer_of<SourceBlock>(file);
    EXPECT_EQ(unfold(fold(example)), example);
}

}  // namespace

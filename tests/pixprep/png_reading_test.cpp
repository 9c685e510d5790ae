// read_png_file on files whose size is known beforehand, rightly or not (a
// file that grew or shrank since), and on streams of no known size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "png_reading.hpp"
#include "test_files.hpp"

namespace {

using namespace pixfold;

struct ReadingCase {
    const char* name;
    std::size_t size;                   // of the file
    std::optional<std::uint64_t> told;  // the size read_png_file is told
};

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class PngReading : public testing::TestWithParam<ReadingCase> {};

// The bytes read are the file's, all of them, whatever size was told.
TEST_P(PngReading, ReadsTheWholeFile)
{
    const ReadingCase& c = GetParam();
    std::string content;
    for (std::size_t i = 0; i < c.size; ++i) {
        content += static_cast<char>(i * 7 % 251);
    }
    const WorkFolder folder;
    write_whole_file(folder.path("picture.png"), content);
    std::FILE* input = std::fopen(folder.path("picture.png").c_str(), "rb");
    ASSERT_NE(input, nullptr);
    const PngFile file = read_png_file(input, c.told);
    (void)std::fclose(input);
    ASSERT_EQ(file.status, PngFileStatus::read);
    ASSERT_EQ(file.size, c.size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.bytes.data()), file.size), content);
}

constexpr std::size_t STREAM_SIZE = 300'000;  // past a few blocks of the growing read

INSTANTIATE_TEST_SUITE_P(Sizes, PngReading,
                         testing::Values(ReadingCase{"AsTold", 1000, 1000}, ReadingCase{"GrownSince", 1000, 10},
                                         ReadingCase{"GrownFromEmpty", 1000, 0},
                                         ReadingCase{"ShrunkSince", 1000, 5000}, ReadingCase{"Empty", 0, 0},
                                         ReadingCase{"StreamOfUnknownSize", STREAM_SIZE, std::nullopt},
                                         ReadingCase{"EmptyStream", 0, std::nullopt},
                                         ReadingCase{"GrownPastABlock", STREAM_SIZE, 100}),
                         [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

// A file said to be over the limit is refused before a byte of it is read.
TEST(PngReadingLimit, RefusesAFileOverTheLimitUnread)
{
    const WorkFolder folder;
    write_whole_file(folder.path("picture.png"), "\x89PNG");
    std::FILE* input = std::fopen(folder.path("picture.png").c_str(), "rb");
    ASSERT_NE(input, nullptr);
    const PngFile file = read_png_file(input, MAX_PNG_FILE_SIZE + 1);
    EXPECT_EQ(file.status, PngFileStatus::too_large);
    EXPECT_EQ(std::ftell(input), 0);
    (void)std::fclose(input);
}

}  // namespace

// The commands against the image tools users draw with: BMP files those tools
// write convert to the picture they show, and the BMP pixunfold writes opens
// in them as that picture. The pictures travel as PBM files (P4: rows top
// down, 1 bit per pixel, 1 is black). A tool that is not installed is
// skipped; CI installs them all.
#include <gtest/gtest.h>

#include <filesystem>

#include "bytes.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

using namespace pixfold;

namespace {

const std::string PBM_HEADER = "P4\n256 64\n";

struct ToolCase {
    const char* name;
    // Shell script turning the file "$1" into the file "$2"; exits 127 when
    // the tool is missing.
    const char* script;
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

// Counts the pixels where the frame is not lit exactly where the picture is black.
int pixels_differing(const DisplayImage& display, const std::string& pbm_pixels)
{
    const LitPicture shown = model_display_picture(display);
    int differing = 0;
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            const bool black = ((static_cast<unsigned char>(pbm_pixels[32 * y + x / 8]) >> (7 - x % 8)) & 1) != 0;
            differing += shown.lit(x, y) != black ? 1 : 0;
        }
    }
    return differing;
}

class ToolTest : public testing::TestWithParam<ToolCase> {
protected:
    void SetUp() override
    {
        if (!HAS_POSIX_SHELL) {
            GTEST_SKIP() << "the tools are driven through a POSIX shell";
        }
    }

    std::string path(const char* name) const { return folder_.path(name); }

    CommandResult run_tool(const char* from, const char* to) const
    {
        return run_command(shell_script(GetParam().script) + std::vector{path(from), path(to)});
    }

    void run(const char* command, const char* from, const char* to)
    {
        const CommandResult result = run_command(own_program(command) + std::vector{path(from), path(to)});
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    }

private:
    WorkFolder folder_;
};

using ToolWritingBmp = ToolTest;
using ToolReadingBmp = ToolTest;

TEST_P(ToolWritingBmp, BlackPixelsAreLit)
{
    const std::string picture = bytes_of(random_bytes<DISPLAY_IMAGE_SIZE>(11));
    write_whole_file(path("picture.pbm"), PBM_HEADER + picture);
    const CommandResult made = run_tool("picture.pbm", "picture.bmp");
    if (made.exit_status == 127) {
        GTEST_SKIP() << GetParam().name << " is not installed";
    }
    ASSERT_EQ(made.exit_status, 0) << made.standard_error;
    run(PIXFOLD_COMMAND, "picture.bmp", "picture.lcd");

    const std::string frame = read_whole_file(path("picture.lcd"));
    ASSERT_EQ(frame.size(), DISPLAY_IMAGE_SIZE);
    EXPECT_EQ(pixels_differing(buffer_of<DisplayImage>(frame), picture), 0);
}

TEST_P(ToolReadingBmp, LitPixelsShowBlack)
{
    const DisplayImage display = random_bytes<DISPLAY_IMAGE_SIZE>(12);
    write_whole_file(path("frame.lcd"), bytes_of(display));
    run(PIXUNFOLD_COMMAND, "frame.lcd", "frame.bmp");
    const CommandResult made = run_tool("frame.bmp", "frame.pbm");
    if (made.exit_status == 127) {
        GTEST_SKIP() << GetParam().name << " is not installed";
    }
    ASSERT_EQ(made.exit_status, 0) << made.standard_error;

    const std::string pbm = read_whole_file(path("frame.pbm"));
    ASSERT_EQ(pbm.size(), PBM_HEADER.size() + DISPLAY_IMAGE_SIZE);
    ASSERT_EQ(pbm.substr(0, PBM_HEADER.size()), PBM_HEADER) << "not a 256 x 64 bilevel picture";
    EXPECT_EQ(pixels_differing(display, pbm.substr(PBM_HEADER.size())), 0);
}

// Pillow is Debian's, which need not be the python3 found first.
#define WITH_PILLOW(program) \
    "for python in python3 /usr/bin/python3; do\n" \
    "  if \"$python\" -c 'import PIL' 2>/dev/null; then\n" \
    "    exec \"$python\" -c '" program "' \"$1\" \"$2\"\n" \
    "  fi\n" \
    "done\n" \
    "exit 127"

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolWritingBmp,
    testing::Values(
        ToolCase{"Netpbm", "command -v ppmtobmp >/dev/null || exit 127\n"
                           "ppmtobmp \"$1\" > \"$2\" 2>/dev/null"},
        ToolCase{"ImageMagick", "command -v convert >/dev/null || exit 127\n"
                                "convert \"$1\" -resize '256x64!' -colorspace Gray -threshold 50% -type bilevel \"BMP3:$2\""},
        ToolCase{"Pillow", WITH_PILLOW("import sys; from PIL import Image; "
                                       "Image.open(sys.argv[1]).convert(\"1\").save(sys.argv[2])")}),
    [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolReadingBmp,
    testing::Values(
        ToolCase{"Netpbm", "command -v bmptopnm >/dev/null || exit 127\n"
                           "bmptopnm \"$1\" > \"$2\" 2>/dev/null"},
        ToolCase{"ImageMagick", "command -v convert >/dev/null || exit 127\n"
                                "convert \"$1\" \"PBM:$2\""},
        ToolCase{"Pillow", WITH_PILLOW("import sys; from PIL import Image; "
                                       "image = Image.open(sys.argv[1]); "
                                       "assert image.mode == \"1\", image.mode; "
                                       "image.save(sys.argv[2], \"PPM\")")}),
    [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

}  // namespace

// BMP files written by the tools users draw with convert to the picture they
// show: every black pixel is a lit display bit. A tool that is not installed
// is skipped; CI installs them all.
#include <gtest/gtest.h>

#include <filesystem>

#include "pixel_model.hpp"
#include "run_command.hpp"

namespace {

struct ToolCase {
    const char* name;
    // Shell script turning "$1" (a PBM file) into the BMP file "$2"; exits 127
    // when the tool is missing.
    const char* script;
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class CommonTool : public testing::TestWithParam<ToolCase> {};

TEST_P(CommonTool, BlackPixelsAreLit)
{
    const std::string folder = make_work_folder();
    // PBM: a small header, then rows top-down, 1 bit per pixel, 1 is black.
    const auto pixels = random_bytes<2048>(11);
    write_whole_file(folder + "/picture.pbm", "P4\n256 64\n" + std::string(pixels.begin(), pixels.end()));

    const CommandResult made = run_command({"/bin/sh", "-c", GetParam().script, "sh",
                                            folder + "/picture.pbm", folder + "/picture.bmp"});
    if (made.exit_status == 127) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << GetParam().name << " is not installed";
    }
    ASSERT_EQ(made.exit_status, 0) << made.standard_error;

    const CommandResult run = run_command({PIXFOLD_COMMAND, folder + "/picture.bmp", folder + "/picture.lcd"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::string frame = read_whole_file(folder + "/picture.lcd");
    ASSERT_EQ(frame.size(), DISPLAY_IMAGE_SIZE);
    DisplayImage display{};
    std::copy(frame.begin(), frame.end(), display.begin());

    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int black = (pixels[static_cast<std::size_t>(32 * y + x / 8)] >> (7 - x % 8)) & 1;
            wrong += model_display_pixel(display, x, y) != black;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the picture";
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, CommonTool,
    testing::Values(
        ToolCase{"Netpbm", R"(command -v ppmtobmp >/dev/null || exit 127
ppmtobmp "$1" > "$2" 2>/dev/null)"},
        ToolCase{"ImageMagick", R"(command -v convert >/dev/null || exit 127
convert "$1" -resize '256x64!' -colorspace Gray -threshold 50% -type bilevel "BMP3:$2")"},
        ToolCase{"Pillow", R"(for python in python3 /usr/bin/python3; do
  if "$python" -c 'import PIL' 2>/dev/null; then
    exec "$python" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("1").save(sys.argv[2])' "$1" "$2"
  fi
done
exit 127)"}),
    [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

}  // namespace

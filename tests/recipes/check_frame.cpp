// check_frame NAME.expected frame.lcd
//
// Holds a frame pixfold wrote against the frame a test picture must give (as
// write_test_pictures writes it) and names the pixels that differ. Exit status
// 0 when none do.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "pixel_model.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"
#include "test_files.hpp"
#include "test_pictures.hpp"

using namespace pixfold;

namespace {

// The file's bytes, or none when it cannot be read.
std::string read_or_nothing(const char* path)
{
    try {
        return read_whole_file(path);
    } catch (const std::runtime_error&) {
        return {};
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: check_frame NAME.expected frame.lcd\n", stderr);
        return EXIT_FAILURE;
    }
    constexpr std::size_t LINE = IMAGE_WIDTH + 1;
    const std::string expected = read_or_nothing(argv[1]);
    if (expected.size() != LINE * IMAGE_HEIGHT) {
        std::fprintf(stderr, "check_frame: %s is not an expected frame\n", argv[1]);
        return EXIT_FAILURE;
    }
    const std::string frame = read_or_nothing(argv[2]);
    if (frame.size() != DISPLAY_IMAGE_SIZE) {
        std::fprintf(stderr, "check_frame: %s is not a frame of %zu bytes\n", argv[2], DISPLAY_IMAGE_SIZE);
        return EXIT_FAILURE;
    }
    DisplayImage display{};
    std::copy(frame.begin(), frame.end(), display.begin());
    const LitPicture picture = model_display_picture(display);
    const std::vector<std::string> wrong = wrong_pixels(
        expected, [&](int x, int y) { return picture.lit(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); });
    constexpr std::size_t NAMED = 8;
    for (std::size_t i = 0; i < std::min(wrong.size(), NAMED); ++i) {
        std::fprintf(stderr, "%s\n", wrong[i].c_str());
    }
    if (!wrong.empty()) {
        std::fprintf(stderr, "%zu pixels wrong\n", wrong.size());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

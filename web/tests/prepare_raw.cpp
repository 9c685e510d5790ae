// prepare_raw WIDTH HEIGHT FIT THRESHOLD DITHERING INVERT ROTATE_180 <rgba >frame
//
// The native library's picture preparation, for the page's tests to hold the
// page and its WebAssembly module against: reads WIDTH x HEIGHT RGBA pixels
// from standard input and writes the 2048-byte frame to standard output. FIT
// and DITHERING are the enumerators' numbers in prepare.hpp (0 stretch, 1 fit,
// 2 fill; 0 none, 1 Floyd-Steinberg, 2 Atkinson, 3 Bayer); INVERT and
// ROTATE_180 are 0 or 1. A picture preparation refuses is named on standard
// error, with status 1; wrong arguments give status 2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"

using namespace pixfold;

namespace {

bool read_number(const char* text, unsigned long largest, unsigned long& number)
{
    char* end = nullptr;
    number = std::strtoul(text, &end, 10);
    return end != text && *end == '\0' && number <= largest;
}

}  // namespace

int main(int argc, char* argv[])
{
    constexpr unsigned long largest[] = {MAX_PICTURE_SIDE, MAX_PICTURE_SIDE, 2, 255, 3, 1, 1};
    constexpr int ARGUMENTS = sizeof largest / sizeof largest[0];
    unsigned long numbers[ARGUMENTS] = {};
    bool usable = argc == ARGUMENTS + 1;
    for (int i = 0; usable && i < ARGUMENTS; ++i) {
        usable = read_number(argv[i + 1], largest[i], numbers[i]);
    }
    if (!usable) {
        std::fputs("usage: prepare_raw WIDTH HEIGHT FIT THRESHOLD DITHERING INVERT ROTATE_180 <rgba >frame\n", stderr);
        return 2;
    }
    const auto width = static_cast<std::uint32_t>(numbers[0]);
    const auto height = static_cast<std::uint32_t>(numbers[1]);
    std::vector<std::uint8_t> pixels(std::size_t{4} * width * height);
    if (std::fread(pixels.data(), 1, pixels.size(), stdin) != pixels.size()) {
        std::fputs("prepare_raw: fewer pixels than WIDTH x HEIGHT on standard input\n", stderr);
        return 2;
    }

    PrepareOptions options;
    options.fit = static_cast<Fit>(numbers[2]);
    options.tone.threshold = static_cast<std::uint8_t>(numbers[3]);
    options.tone.dithering = static_cast<Dithering>(numbers[4]);
    options.tone.invert = numbers[5] != 0;
    options.tone.rotate_180 = numbers[6] != 0;
    LitPicture lit;
    switch (prepare_picture(RgbaPicture{pixels.data(), width, height}, options, lit)) {
    case PrepareStatus::ok:
        break;
    case PrepareStatus::empty_picture:
        std::fputs("empty_picture\n", stderr);
        return 1;
    case PrepareStatus::picture_too_large:
        std::fputs("picture_too_large\n", stderr);
        return 1;
    }
    const DisplayImage frame = frame_of(lit);
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() || std::fflush(stdout) != 0) {
        std::fputs("prepare_raw: could not write the frame\n", stderr);
        return 2;
    }
    return 0;
}

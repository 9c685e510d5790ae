// prepare_raw WIDTH HEIGHT [SETTING=VALUE]... <rgba >frame
//
// The native library's picture preparation, for the page's tests to hold the
// page and its WebAssembly module against: reads WIDTH x HEIGHT RGBA pixels
// from standard input and writes the 2048-byte frame to standard output.
// Each SETTING=VALUE is one of pixprep's settings, by its name, with a value
// as pixprep takes it (threshold=90, dither=floyd-steinberg, fit=fill) or,
// for a flag, 0 or 1 (invert=1, rotate-180=1); a setting not given keeps its
// default. A picture preparation refuses is named on standard error, with
// status 1; wrong arguments give status 2.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"
#include "pixfold/settings.hpp"

using namespace pixfold;

namespace {

bool read_side(const char* text, std::uint32_t& side)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    side = static_cast<std::uint32_t>(number);
    return end != text && *end == '\0' && number <= MAX_PICTURE_SIDE;
}

// One SETTING=VALUE argument into `options`.
bool read_assignment(const char* text, PrepareOptions& options)
{
    const char* equals = std::strchr(text, '=');
    if (equals == nullptr) {
        return false;
    }
    const std::string name(text, equals);
    for (std::size_t index = 0; index < SETTING_COUNT; ++index) {
        unsigned value = 0;
        if (name == SETTINGS[index].name) {
            if (!read_setting(SETTINGS[index], equals + 1, value)) {
                return false;
            }
            set_setting(options, static_cast<SettingId>(index), value);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PrepareOptions options;
    bool usable = argc >= 3 && read_side(argv[1], width) && read_side(argv[2], height);
    for (int i = 3; usable && i < argc; ++i) {
        usable = read_assignment(argv[i], options);
    }
    if (!usable) {
        std::fputs("usage: prepare_raw WIDTH HEIGHT [SETTING=VALUE]... <rgba >frame\n", stderr);
        return 2;
    }
    std::vector<std::uint8_t> pixels(std::size_t{4} * width * height);
    if (std::fread(pixels.data(), 1, pixels.size(), stdin) != pixels.size()) {
        std::fputs("prepare_raw: fewer pixels than WIDTH x HEIGHT on standard input\n", stderr);
        return 2;
    }

    LitPicture lit;
    if (const PrepareStatus status = prepare_picture(RgbaPicture{pixels.data(), width, height}, options, lit);
        status != PrepareStatus::ok) {
        std::fputs(prepare_status_text(status), stderr);
        std::fputs("\n", stderr);
        return 1;
    }
    const DisplayImage frame = frame_of(lit);
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() || std::fflush(stdout) != 0) {
        std::fputs("prepare_raw: could not write the frame\n", stderr);
        return 2;
    }
    return 0;
}

// Arbitrary bytes as a picture to prepare:
//   bytes 0-1  width, little-endian      bytes 2-3  height, little-endian
//   byte 4     bits 0-1 and 7 fit, 2-3 and 6 dithering (each modulo the
//              number of values the settings' table gives it, so a value
//              added there is reached), 4 invert, 5 rotate by 180°
//   byte 5     threshold
//   the rest   RGBA pixels, row by row
// A picture within the limits is cut to the whole rows the bytes hold; one
// beyond them is passed as it stands, with fewer bytes than it claims, since
// it must be refused unread, leaving the output as it was. Each picture is
// laid on both papers. Beyond the
// sanitizers' checks, a trap marks a result that breaks a promise of the
// interface.
#include <cstddef>
#include <cstdint>

#include "pixfold/prepare.hpp"
#include "pixfold/settings.hpp"

using namespace pixfold;

namespace {

constexpr std::size_t HEADER_SIZE = 6;

void check(bool promise_kept)
{
    if (!promise_kept) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HEADER_SIZE) {
        return 0;
    }
    RgbaPicture picture{data + HEADER_SIZE, static_cast<std::uint32_t>(data[0] | data[1] << 8),
                        static_cast<std::uint32_t>(data[2] | data[3] << 8)};
    const std::uint8_t settings = data[4];
    PrepareOptions options;
    const auto values = [](SettingId id) { return setting_entry(id).maximum + 1; };
    options.fit = static_cast<Fit>(((settings & 3U) | ((settings >> 5) & 4U)) % values(SettingId::fit));
    options.tone.dithering =
        static_cast<Dithering>((((settings >> 2) & 3U) | ((settings >> 4) & 4U)) % values(SettingId::dither));
    options.tone.invert = (settings & 16) != 0;
    options.tone.rotate_180 = (settings & 32) != 0;
    options.tone.threshold = data[5];
    // The threshold's byte also picks a rotation and an anchor, so every
    // canvas and place is reached without a longer header.
    options.tone.rotation = static_cast<Rotation>(data[5] % values(SettingId::rotate));
    options.anchor_x = static_cast<std::uint8_t>(data[5] % values(SettingId::anchor_x));
    options.anchor_y = static_cast<std::uint8_t>(data[5] / 4 % values(SettingId::anchor_y));

    const std::size_t pixel_bytes = size - HEADER_SIZE;
    const bool within = within_limits(picture.width, picture.height);
    if (within && picture.width != 0) {
        const std::size_t rows_held = pixel_bytes / (4 * std::size_t{picture.width});
        if (rows_held < picture.height) {
            picture.height = static_cast<std::uint32_t>(rows_held);
        }
    }
    const bool empty = picture.width == 0 || picture.height == 0;

    GreyPicture grey;
    const PrepareStatus status = resample_picture(picture, options, grey);
    check(status == (empty                 ? PrepareStatus::empty_picture
                     : within              ? PrepareStatus::ok
                                           : PrepareStatus::picture_too_large));
    if (status != PrepareStatus::ok) {
        LitPicture untouched;
        untouched.set_lit(0, 0);
        LitPicture lit = untouched;
        check(prepare_picture(picture, options, lit) == status && lit == untouched);
        return 0;
    }
    for (const std::uint16_t level : grey.levels) {
        check(level <= GreyPicture::WHITE);
    }
    // On black paper the same picture, every level no lighter than on white.
    GreyPicture on_black;
    PrepareOptions black_paper = options;
    black_paper.paper = Paper::black;
    check(resample_picture(picture, black_paper, on_black) == PrepareStatus::ok);
    for (std::size_t i = 0; i < grey.levels.size(); ++i) {
        check(on_black.levels.at(i) <= grey.levels.at(i));
    }
    const LitPicture lit = light_picture(grey, options.tone);
    if (options.tone.threshold == 0) {  // nothing lit, or everything when inverted
        for (std::size_t y = 0; y < IMAGE_HEIGHT; ++y) {
            for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
                check(lit.lit(x, y) == options.tone.invert);
            }
        }
    }
    return 0;
}

// Arbitrary bytes as a PNG file, decoded as pixprep decodes it and prepared
// with settings taken from the last byte (bits 0-1 fit, 2-3 dithering,
// 4 invert, 5 rotate by 180°, 6 black paper, 7 mirror; the threshold is the
// byte itself), which the
// decoder never needs. A trap marks a result that breaks a promise of the
// decoder's interface.
#include <cstddef>
#include <cstdint>

#include "pixfold/prepare.hpp"
#include "png_picture.hpp"

using namespace pixfold;

namespace {

void check(bool promise_kept)
{
    if (!promise_kept) {
        __builtin_trap();
    }
}

std::uint32_t big_endian(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A header claiming millions of pixels within the limits makes the decoder
    // take up to 1 GiB, which the tests show; the fuzzer keeps to pictures it
    // can try by the thousand.
    constexpr std::size_t IHDR_END = 8 + 8 + 13;
    if (size >= IHDR_END) {
        const std::uint32_t width = big_endian(data + 16);
        const std::uint32_t height = big_endian(data + 20);
        if (within_limits(width, height) && std::uint64_t{width} * height > (std::uint64_t{1} << 22)) {
            return 0;
        }
    }
    const DecodedPng png = decode_png({data, size});
    check(png.status == PngStatus::ok ? !png.pixels.empty() : png.pixels.empty());
    check(png.status != PngStatus::too_large || !within_limits(png.width, png.height));
    check(png.detail.back() == '\0');
    if (png.status != PngStatus::ok) {
        return 0;
    }
    check(png.width != 0 && png.height != 0 && within_limits(png.width, png.height));
    check(png.pixels.size() == 4 * std::size_t{png.width} * png.height);

    const std::uint8_t settings = data[size - 1];
    PrepareOptions options;
    options.fit = static_cast<Fit>((settings & 3) % 3);
    options.tone.dithering = static_cast<Dithering>((settings >> 2) & 3);
    options.tone.invert = (settings & 16) != 0;
    options.tone.rotate_180 = (settings & 32) != 0;
    options.paper = (settings & 64) != 0 ? Paper::black : Paper::white;
    options.tone.mirror = (settings & 128) != 0;
    options.tone.threshold = settings;
    LitPicture lit;
    check(prepare_picture(rgba_picture(png), options, lit) == PrepareStatus::ok);
    return 0;
}

// Arbitrary bytes as a PNG file, decoded twice: by libpng, as pixprep
// decodes it, and by the project's own decoder, as the page decodes it. A
// trap marks any difference: in the outcome (ok, not a PNG, truncated,
// damaged, too large), in the size, in the pixels, or in the words that say
// why a file is damaged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pixfold/png_decoding.hpp"
#include "png_picture.hpp"

namespace {

void check(bool same)
{
    if (!same) {
        __builtin_trap();
    }
}

pixfold::PngDecodeStatus status_of(PngStatus status)
{
    switch (status) {
    case PngStatus::ok: return pixfold::PngDecodeStatus::ok;
    case PngStatus::not_png: return pixfold::PngDecodeStatus::not_png;
    case PngStatus::truncated: return pixfold::PngDecodeStatus::truncated;
    case PngStatus::damaged: return pixfold::PngDecodeStatus::damaged;
    case PngStatus::too_large: return pixfold::PngDecodeStatus::too_large;
    case PngStatus::out_of_memory: break;
    }
    __builtin_trap();
}

std::uint32_t big_endian(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // As in the png_decode fuzzer: pictures it can try by the thousand.
    constexpr std::size_t IHDR_END = 8 + 8 + 13;
    if (size >= IHDR_END && std::uint64_t{big_endian(data + 16)} * big_endian(data + 20) > (std::uint64_t{1} << 22) &&
        big_endian(data + 16) <= pixfold::MAX_PICTURE_SIDE && big_endian(data + 20) <= pixfold::MAX_PICTURE_SIDE) {
        return 0;
    }
    static const auto decoder = std::make_unique<pixfold::PngDecoder>();
    const DecodedPng png = decode_png({data, size});
    pixfold::PngDecodeStatus status = decoder->read_header({data, size});
    std::vector<std::uint8_t> pixels;
    if (status == pixfold::PngDecodeStatus::ok) {
        pixels.resize(4 * std::size_t{decoder->width()} * decoder->height());
        status = decoder->read_pixels(pixels);
    }
    check(status == status_of(png.status));
    if (status == pixfold::PngDecodeStatus::damaged) {
        check(std::strcmp(decoder->detail(), png.detail.data()) == 0);
    }
    if (status == pixfold::PngDecodeStatus::too_large || status == pixfold::PngDecodeStatus::ok) {
        check(decoder->width() == png.width && decoder->height() == png.height);
    }
    if (status == pixfold::PngDecodeStatus::ok) {
        check(std::memcmp(pixels.data(), png.pixels.data(), pixels.size()) == 0);
    }
    return 0;
}

// Arbitrary bytes as a PNG file, decoded twice: by libpng, as pixprep
// decodes it, and by the project's own decoder, as the page decodes it. A
// trap marks any difference: in the outcome (ok, not a PNG, truncated,
// damaged, too large), in the size, in the pixels, or in the words that say
// why a file is damaged.
//
// So that changed bytes reach past the CRCs and the compression, the last
// byte's low bits choose how the input is taken: 0 as it is; 1 with every
// chunk's CRC made right; 2 and 3 also with the image data taken as the
// stored rows, compressed by zlib at level (last byte >> 2) % 10 into one
// stream, cut into IDAT chunks of the size the bits above give.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "pixfold/png_decoding.hpp"
#include "png_picture.hpp"

namespace {

using namespace pixfold;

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

void put_big_endian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

void mend_crcs(std::vector<std::uint8_t>& file)
{
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::size_t length = big_endian(file.data() + at);
        if (length > file.size() - at - 12) {
            return;
        }
        const auto crc = static_cast<std::uint32_t>(crc32(0, file.data() + at + 4, static_cast<uInt>(length + 4)));
        put_big_endian(file, at + 8 + length, crc);
        at += 12 + length;
    }
}

// The IDAT chunks' bytes, taken as the stored rows, compressed and cut anew.
void compress_image_data(std::vector<std::uint8_t>& file, int level, std::size_t piece)
{
    if (file.size() < 8) {
        return;
    }
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> kept(file.begin(), file.begin() + 8);
    std::size_t first_image_data = 0;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::size_t length = big_endian(file.data() + at);
        if (length > file.size() - at - 12) {
            break;
        }
        if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) {
            first_image_data = first_image_data != 0 ? first_image_data : kept.size();
            rows.insert(rows.end(), file.data() + at + 8, file.data() + at + 8 + length);
        } else {
            kept.insert(kept.end(), file.data() + at, file.data() + at + 12 + length);
        }
        at += 12 + length;
    }
    if (first_image_data == 0) {
        return;
    }
    kept.insert(kept.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> stream(size);
    if (compress2(stream.data(), &size, rows.data(), static_cast<uLong>(rows.size()), level) != Z_OK) {
        return;
    }
    std::vector<std::uint8_t> chunks;
    for (std::size_t from = 0; from < size; from += piece) {
        const std::size_t length = std::min<std::size_t>(piece, size - from);
        const std::size_t start = chunks.size();
        chunks.resize(start + 12 + length);
        put_big_endian(chunks, start, static_cast<std::uint32_t>(length));
        std::memcpy(chunks.data() + start + 4, "IDAT", 4);
        std::memcpy(chunks.data() + start + 8, stream.data() + from, length);
    }
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(first_image_data), chunks.begin(), chunks.end());
    file = std::move(kept);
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
    std::vector<std::uint8_t> file(data, data + size);
    const unsigned how = size != 0 ? data[size - 1] : 0;
    if ((how & 2) != 0) {
        compress_image_data(file, static_cast<int>((how >> 2) % 10), (how >> 4) == 0 ? file.size() : (how >> 4) * 97);
    }
    if ((how & 3) != 0) {
        mend_crcs(file);
    }
    static const auto decoder = std::make_unique<pixfold::PngDecoder>();
    const DecodedPng png = decode_png(file);
    pixfold::PngDecodeStatus status = decoder->read_header(file);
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

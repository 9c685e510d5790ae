// Arbitrary bytes as a picture file, read as pixprep reads it (the format
// told by the signature, then PNG, JPEG, GIF, WebP or BMP) and prepared with
// settings taken from the last byte (bits 0-1 fit, 2-3 dithering, 4 invert,
// 5 rotate by 180°, 6 black paper, 7 mirror; the threshold is the byte
// itself), which no reader
// needs. A trap marks a result that breaks a promise of the interface.
#include <cstddef>
#include <cstdint>

#include "picture_reading.hpp"
#include "prepared_frames.hpp"

using namespace pixfold;

namespace {

void check(bool promise_kept)
{
    if (!promise_kept) {
        __builtin_trap();
    }
}

std::uint32_t big_endian(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

std::uint32_t little_endian(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

// Whether the file claims a picture large enough that reading it takes
// memory and time by the hundred MiB, as the tests show it may: the fuzzer
// keeps to pictures it can try by the thousand. A GIF's canvas is read out
// once a frame, for up to 4096 frames, so it is kept smaller.
bool claims_a_large_picture(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t MOST = std::uint64_t{1} << 22;
    const auto large = [](std::uint64_t width, std::uint64_t height, std::uint64_t most) {
        return width * height > most;
    };
    if (size >= 24 && data[0] == 0x89 && data[1] == 'P') {  // IHDR
        return large(big_endian(data + 16, 4), big_endian(data + 20, 4), MOST);
    }
    if (size >= 10 && data[0] == 'G') {  // the logical screen
        return large(little_endian(data + 6, 2), little_endian(data + 8, 2), std::uint64_t{1} << 16);
    }
    if (size >= 30 && data[0] == 'R') {  // the first chunk: VP8X's canvas, or VP8L's or VP8's picture
        const std::uint32_t chunk = big_endian(data + 12, 4);
        if (chunk == 0x56503858) {  // VP8X
            return large(1 + std::uint64_t{little_endian(data + 24, 3)}, 1 + std::uint64_t{little_endian(data + 27, 3)}, MOST);
        }
        if (chunk == 0x5650384C) {  // VP8L
            const std::uint32_t sizes = little_endian(data + 21, 4);
            return large(1 + std::uint64_t{sizes & 0x3FFF}, 1 + std::uint64_t{sizes >> 14 & 0x3FFF}, MOST);
        }
        return large(little_endian(data + 26, 2) & 0x3FFF, little_endian(data + 28, 2) & 0x3FFF, MOST);
    }
    if (size >= 2 && data[0] == 0xFF) {  // every start of frame, progressive ones holding the picture
        for (std::size_t i = 0; i + 9 <= size; ++i) {
            if (data[i] == 0xFF && (data[i + 1] & 0xF0) == 0xC0 && data[i + 1] != 0xC4 && data[i + 1] != 0xC8 &&
                data[i + 1] != 0xCC && large(big_endian(data + i + 7, 2), big_endian(data + i + 5, 2), MOST)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || claims_a_large_picture(data, size)) {
        return 0;
    }
    const std::uint8_t settings = data[size - 1];
    PrepareOptions options;
    options.fit = static_cast<Fit>((settings & 3U) % 3);
    options.tone.dithering = static_cast<Dithering>(settings >> 2 & 3U);
    options.tone.invert = (settings & 16U) != 0;
    options.tone.rotate_180 = (settings & 32U) != 0;
    options.paper = (settings & 64U) != 0 ? Paper::black : Paper::white;
    options.tone.mirror = (settings & 128U) != 0;
    options.tone.threshold = settings;
    options.tone.rotation = static_cast<Rotation>(settings >> 3 & 3U);
    options.anchor_x = static_cast<std::uint8_t>(settings % 101U);
    options.anchor_y = static_cast<std::uint8_t>(settings / 3U % 101U);

    PreparedFrames frames(options);
    PictureInput input(std::span<const std::uint8_t>(data, size));
    const PictureResult result = read_picture(input, frames);
    check(result.status != PictureStatus::cannot_read);  // memory never fails to read
    check(frames.count() <= MAX_FRAMES);
    check(frames.frames().size() == DISPLAY_IMAGE_SIZE * frames.count());
    if (result.status == PictureStatus::ok) {
        check(frames.count() >= 1);
        check(result.format != PictureFormat::unknown);
        check(result.format == PictureFormat::gif || frames.count() == 1);
    }
    if (result.status == PictureStatus::too_large) {
        check(result.width > MAX_PICTURE_SIDE || result.height > MAX_PICTURE_SIDE ||
              std::uint64_t{result.width} * result.height > MAX_PICTURE_PIXELS);
    }
    if (result.status == PictureStatus::damaged) {
        check(result.detail[0] != '\0');
    }
    return 0;
}

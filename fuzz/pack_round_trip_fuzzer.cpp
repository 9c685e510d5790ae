// Arbitrary bytes as a short animation to pack, then play: every frame must
// come back byte for byte, with its delay.
//   byte 0     bits 0-1 frames less one (1 to 4), bits 2-3 key interval
//   the rest   the first frame's bytes, repeated to fill it; each later
//              frame is the one before moved by the signed bytes dx, dy
//              (bits 0-5 of each, so up to 32 pixels) of the input's end,
//              with a byte of it changed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixfold/pack.hpp"
#include "pixfold_player.h"

using namespace pixfold;

namespace {

void check(bool promise_kept)
{
    if (!promise_kept) {
        __builtin_trap();
    }
}

DisplayImage moved(const DisplayImage& image, int dx, int dy)
{
    DisplayImage out{};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int from_x = x - dx;
            const int from_y = y - dy;
            if (from_x >= 0 && from_x < 256 && from_y >= 0 && from_y < 64 &&
                (image[static_cast<std::size_t>(from_y / 8 * 256 + from_x)] >> (from_y % 8) & 1)) {
                out[static_cast<std::size_t>(y / 8 * 256 + x)] |= static_cast<unsigned char>(1u << (y % 8));
            }
        }
    }
    return out;
}

int signed_six_bits(std::uint8_t byte)
{
    return (byte & 0x3F) - 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::size_t count = (data[0] & 3u) + 1;
    PackOptions options;
    options.key_interval = data[0] >> 2 & 3u;
    const std::uint8_t* body = data + 1;
    const std::size_t body_size = size - 1;
    std::vector<DisplayImage> frames(1);
    for (std::size_t i = 0; i < DISPLAY_IMAGE_SIZE; ++i) {
        frames[0][i] = body[i % body_size];
    }
    for (std::size_t k = 1; k < count; ++k) {
        const std::uint8_t a = body[(body_size - k) % body_size];
        const std::uint8_t b = body[(body_size - 2 * k) % body_size];
        DisplayImage next = moved(frames.back(), signed_six_bits(a), signed_six_bits(b));
        next[(a * 8u + b) % DISPLAY_IMAGE_SIZE] ^= static_cast<unsigned char>(a | 1u);
        frames.push_back(next);
    }
    std::vector<std::uint16_t> delays(count);
    for (std::size_t k = 0; k < count; ++k) {
        delays[k] = static_cast<std::uint16_t>(body[k % body_size] * 10u);
    }
    const std::vector<std::uint8_t> stream = pack_frames(frames, delays, options);
    check(!stream.empty());
    pixfold_player player;
    check(pixfold_player_open(&player, stream.data(), stream.size()) == 0);
    DisplayImage frame{};
    for (std::size_t k = 0; k < count; ++k) {
        check(pixfold_player_next(&player, frame.data()) == 1);
        check(frame == frames[k]);
        check(pixfold_player_delay(&player) == delays[k]);
    }
    check(pixfold_player_next(&player, frame.data()) == 0);
    return 0;
}

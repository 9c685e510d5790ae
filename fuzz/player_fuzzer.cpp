// Arbitrary bytes as a packed animation for the player: it must never read
// past them (the sanitizers watch a copy of exactly their size) or write
// outside the frame buffer, must return 1, 0 or a negative code, and must
// stop: each frame reads at least one byte, so it cannot give more frames
// than the stream has bytes. The first byte, when the rest opens, is a key
// frame to seek to first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "pixfold_player.h"

namespace {

void check(bool promise_kept)
{
    if (!promise_kept) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const std::size_t stream_size = size - 1;
    const std::unique_ptr<unsigned char[]> stream{new unsigned char[stream_size ? stream_size : 1]};
    std::memcpy(stream.get(), data + 1, stream_size);
    pixfold_player player;
    const int opened = pixfold_player_open(&player, stream.get(), stream_size);
    check(opened == 0 || opened == PIXFOLD_PLAYER_NOT_PACKED || opened == PIXFOLD_PLAYER_VERSION ||
          opened == PIXFOLD_PLAYER_TRUNCATED);
    if (opened != 0) {
        return 0;
    }
    if (data[0] != 0xFF) {
        const int sought = pixfold_player_seek(&player, data[0]);
        check(sought == 0 || sought == PIXFOLD_PLAYER_DAMAGED);
    }
    const std::unique_ptr<unsigned char[]> frame{new unsigned char[2048]()};
    for (std::size_t frames = 0;; ++frames) {
        check(frames <= stream_size);
        const int result = pixfold_player_next(&player, frame.get());
        check(result == 1 || result == 0 || result == PIXFOLD_PLAYER_DAMAGED);
        if (result != 1) {
            break;
        }
        for (unsigned page = 0; page < 8; ++page) {
            unsigned column = 0;
            const unsigned count = pixfold_player_changed(&player, page, &column);
            check(count == 0 || column + count <= 256);
        }
    }
    return 0;
}

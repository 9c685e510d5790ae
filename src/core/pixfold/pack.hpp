// Packing a sequence of frames into a packed animation (.pxa), the format
// of docs/packed-animations.md that src/player/pixfold_player.c plays on a
// microcontroller. Frames are display images (layout.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pixfold/layout.hpp"

namespace pixfold {

inline constexpr std::size_t MAX_PACKED_FRAMES = 65535;
// A frame's delay is two bytes of milliseconds; a front end that is given
// none shows each frame for DEFAULT_DELAY_MS.
inline constexpr unsigned MAX_DELAY_MS = 65535;
inline constexpr std::uint16_t DEFAULT_DELAY_MS = 100;

struct PackOptions {
    // Every key_interval-th frame is a key frame, drawn whole, to which a
    // player can seek; 0: the first frame only.
    std::size_t key_interval = 0;
};

// The packed animation of `frames`, frame i shown for delays_ms[i]
// milliseconds. Playing it gives back every frame byte for byte. Searches
// each frame's coding thoroughly, which takes about a millisecond a frame.
// Returns an empty vector, packing nothing, when there are no frames, more
// than MAX_PACKED_FRAMES, or not one delay for each frame.
std::vector<std::uint8_t> pack_frames(std::span<const DisplayImage> frames, std::span<const std::uint16_t> delays_ms,
                                      const PackOptions& options = {});

}  // namespace pixfold

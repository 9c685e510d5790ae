// The formats other tools store animation frames in, each re-implemented
// here from its public description, with a decoder that the benchmark holds
// every encoding against. Each encoder returns the bytes of one frame, given
// the frame before (all zeros before the first) where the format uses it.
#pragma once

#include <cstdint>
#include <vector>

#include "pixfold/layout.hpp"

namespace pixfold {

using Bytes = std::vector<std::uint8_t>;

struct PeerFormat {
    const char* name;
    Bytes (*encode)(const DisplayImage& previous, const DisplayImage& frame);
    // Turns `frame`, holding the frame before, into the frame `bytes` encode.
    void (*decode)(const Bytes& bytes, DisplayImage& frame);
};

// Run-length per frame as LVGL's lv_rle: a control byte with bit 7 set for
// that many literal bytes, clear for a repeat of the next byte; runs of 16
// and more repeat.
// Bit-level runs per frame as Arduboy's drawCompressed: the pixels in page
// order, a starting colour bit, then each run's length Elias-gamma coded.
// LZ4 blocks per frame.
// Changed bytes against the frame before as IronOS's boot logos: a count,
// then (two-byte index, value) pairs.
// Skip, copy and repeat against the frame before, as oled_animator:
// 00SSSCCC, a long skip and a long copy, and 1RRRRRRR b.
const std::vector<PeerFormat>& peer_formats();

}  // namespace pixfold

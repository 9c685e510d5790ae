/*
 * Packs frames and their delays into one byte stream: a header, a table of key frame offsets, then
 * each frame's flags, its counts and delay where it has them, and its operations. Key frames are
 * coded from a blank image and the others from the frame before, so decoding can start at a key
 * frame. The table is sized first and filled in as the stream reaches each key frame.
 */
#include "pixfold/pack.hpp"

#include "frame_coding.hpp"
#include "frame_motion.hpp"

namespace pixfold {

namespace {

// The frame flags of docs/packed-animations.md.
constexpr std::uint8_t KEY = 1;
constexpr std::uint8_t DELAY = 2;
constexpr std::uint8_t SAME = 8;

constexpr std::size_t HEADER_SIZE = 8;
constexpr std::size_t KEY_ENTRY_SIZE = 4;
// The moves tried with bit-shifted copies for each frame.
constexpr std::size_t MOTIONS_TRIED = 3;

void put_pair(std::vector<std::uint8_t>& out, std::size_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFFU));
    out.push_back(static_cast<std::uint8_t>(value >> 8U & 0xFFU));
}

// Enters the next frame's offset, the stream's end, as key frame `key`.
void put_key_offset(std::vector<std::uint8_t>& out, std::size_t key)
{
    // Entry `key` must already have its room in the table, and the frame's flags must not be
    // appended yet, or the offset would point past them.
    const std::size_t offset = out.size();
    for (std::size_t byte = 0; byte < KEY_ENTRY_SIZE; ++byte) {
        out[HEADER_SIZE + KEY_ENTRY_SIZE * key + byte] = static_cast<std::uint8_t>(offset >> (8 * byte) & 0xFFU);
    }
}

// The shorter coding of the two orders; `flags` gains the order's.
std::vector<std::uint8_t> code_shortest(const DisplayImage& previous, const DisplayImage& next, std::uint8_t& flags)
{
    const std::vector<Motion> motions = estimate_motions(previous, next, MOTIONS_TRIED);
    std::vector<std::uint8_t> shortest;
    for (const FrameOrder order : FRAME_ORDERS) {
        std::vector<std::uint8_t> coded = code_frame(previous, next, order, motions);
        if (shortest.empty() || coded.size() < shortest.size()) {
            shortest = std::move(coded);
            // Masking drops the order bit of a longer coding tried before; a tie keeps the earlier
            // order, forward.
            flags = static_cast<std::uint8_t>((flags & (KEY | DELAY)) | static_cast<std::uint8_t>(order));
        }
    }
    return shortest;
}

}  // namespace

std::vector<std::uint8_t> pack_frames(std::span<const DisplayImage> frames, std::span<const std::uint16_t> delays_ms,
                                      const PackOptions& options)
{
    if (frames.empty() || frames.size() > MAX_PACKED_FRAMES || delays_ms.size() != frames.size()) {
        return {};
    }
    auto is_key = [&](std::size_t index) {
        return index == 0 || (options.key_interval != 0 && index % options.key_interval == 0);
    };
    std::size_t keys = 0;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        keys += is_key(index) ? 1 : 0;
    }
    std::vector<std::uint8_t> out{'P', 'X', 'A', 1};
    put_pair(out, frames.size());
    put_pair(out, keys);
    // With 25 frames and a key interval of 10, frames 0, 10 and 20 are keys: the table takes 12
    // bytes and frame 0 starts at offset 20.
    out.resize(HEADER_SIZE + KEY_ENTRY_SIZE * keys);
    std::size_t key = 0;
    const DisplayImage blank{};
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const DisplayImage& next = frames[index];
        const bool starts = is_key(index);
        const DisplayImage& previous = starts ? blank : frames[index - 1];
        // A key frame states its delay even when unchanged; testing `starts` first also keeps
        // index 0 from reading before the delays.
        const bool delay = starts || delays_ms[index] != delays_ms[index - 1];
        auto flags = static_cast<std::uint8_t>((starts ? KEY : 0) | (delay ? DELAY : 0));
        std::vector<std::uint8_t> operations;
        // A blank key frame equals `previous` too, but is still coded as operations.
        if (!starts && next == previous) {
            flags |= SAME;
        } else {
            operations = code_shortest(previous, next, flags);
        }
        if (starts) {
            put_key_offset(out, key++);
        }
        out.push_back(flags);
        if (starts) {
            put_pair(out, frames.size() - index);
        }
        if (delay) {
            put_pair(out, delays_ms[index]);
        }
        out.insert(out.end(), operations.begin(), operations.end());
    }
    return out;
}

}  // namespace pixfold

/*
 * Encodes single frames in five simple formats and decodes them again, so their sizes can be
 * compared and their results checked. The two run-length formats and LZ4 encode a frame by itself
 * and ignore the previous one. The changed-bytes and skip formats store differences, so their
 * decoders need the previous frame in the output buffer and leave the bytes they skip as they are.
 * No encoding states the size of the picture in a way its decoder uses; the decoders rely on the
 * fixed frame size. peer_formats pairs each encoder with its decoder under a printed name.
 */
#include "peer_formats.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace pixfold {

namespace {

constexpr std::size_t SIZE = DISPLAY_IMAGE_SIZE;

// ---- LVGL-style RLE
constexpr std::size_t RLE_THRESHOLD = 16;

// Writes blocks that begin with a control byte. With the high bit clear, its low seven bits count
// repeats of the one byte that follows; with it set, they count literal bytes. Forty zero bytes
// become 0x28, 0x00.
Bytes rle_encode(const DisplayImage&, const DisplayImage& frame)
{
    Bytes out;
    std::size_t at = 0;
    while (at < SIZE) {
        std::size_t run = 1;
        // 127 is the largest count seven bits hold; a longer run goes on in another block.
        while (at + run < SIZE && run < 127 && frame[at + run] == frame[at]) {
            ++run;
        }
        if (run >= RLE_THRESHOLD) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(frame[at]);
            at += run;
            continue;
        }
        // Literals up to the next run long enough to repeat.
        std::size_t end = at;
        // No run of 16 starts at `at`, or the branch above would have taken it, so this advances
        // at least once and a literal block is never empty.
        while (end < SIZE && end - at < 127) {
            std::size_t ahead = 1;
            while (end + ahead < SIZE && ahead < RLE_THRESHOLD && frame[end + ahead] == frame[end]) {
                ++ahead;
            }
            if (ahead >= RLE_THRESHOLD) {
                break;
            }
            ++end;
        }
        out.push_back(static_cast<std::uint8_t>(0x80 | (end - at)));
        out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(at), frame.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return out;
}

void rle_decode(const Bytes& bytes, DisplayImage& frame)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes.size() && at < SIZE;) {
        const std::uint8_t control = bytes[i++];
        const std::size_t count = control & 0x7F;
        for (std::size_t k = 0; k < count && at < SIZE; ++k) {
            // Literals use up a byte each, while a repeat reads the same byte each time and steps
            // over it only after the loop.
            frame[at++] = control & 0x80 ? bytes[i++] : bytes[i];
        }
        if (!(control & 0x80)) {
            ++i;
        }
    }
}

// ---- Arduboy-style bit RLE
bool pixel(const DisplayImage& frame, std::size_t index)
{
    // Page order: page by page, each column's 8 bits from the top.
    return frame[index / 8] >> (index % 8) & 1;
}

// Packs bits into bytes from the lowest bit up: 1, 0, 1 gives a byte of 5. Unused bits of the last
// byte stay 0.
class BitWriter {
public:
    Bytes bytes;
    void put(unsigned bit)
    {
        // Every eighth bit begins a new byte, which must exist before back() is used below.
        if (count_ % 8 == 0) {
            bytes.push_back(0);
        }
        bytes.back() = static_cast<std::uint8_t>(bytes.back() | bit << (count_ % 8));
        ++count_;
    }

private:
    std::size_t count_ = 0;
};

// Reads bits in the order BitWriter stores them, starting `first` bytes in. Past the end it gives
// zeros. It keeps a reference, so the bytes must outlive it.
class BitReader {
public:
    explicit BitReader(const Bytes& bytes, std::size_t first) : bytes_(bytes), at_(first * 8) {}
    unsigned get()
    {
        const unsigned bit = at_ / 8 < bytes_.size() ? bytes_[at_ / 8] >> (at_ % 8) & 1 : 0;
        ++at_;
        return bit;
    }

private:
    const Bytes& bytes_;
    std::size_t at_;
};

// Stores the colour of the first pixel and then only run lengths. Each run goes as far as it can,
// so the colours must alternate and need no further bits. A blank frame is one run of 16,384: 1 +
// 14 + 15 bits, or 4 bytes, and 2 for the header.
Bytes bit_rle_encode(const DisplayImage&, const DisplayImage& frame)
{
    BitWriter bits;
    bits.put(pixel(frame, 0));
    const std::size_t pixels = SIZE * 8;
    for (std::size_t at = 0; at < pixels;) {
        std::size_t run = 1;
        while (at + run < pixels && pixel(frame, at + run) == pixel(frame, at)) {
            ++run;
        }
        // Elias gamma: as many zeros as the length has bits after its first, then the length.
        int width = 0;
        // Finds the position of the highest set bit. A run of 5 gives a width of 2 and is written
        // as 0 0 1 0 1.
        while ((run >> (width + 1)) != 0) {
            ++width;
        }
        for (int i = 0; i < width; ++i) {
            bits.put(0);
        }
        for (int i = width; i >= 0; --i) {
            bits.put(static_cast<unsigned>(run >> i & 1));
        }
        at += run;
    }
    // The format's header: width and height less one.
    bits.bytes.insert(bits.bytes.begin(), 2, 0);
    bits.bytes[0] = 255;
    bits.bytes[1] = 63;
    // A member is not moved on return by itself; without std::move the bytes would be copied.
    return std::move(bits.bytes);
}

void bit_rle_decode(const Bytes& bytes, DisplayImage& frame)
{
    // Only lit pixels are written below, so the frame must start dark.
    frame.fill(0);
    BitReader bits(bytes, 2);
    unsigned colour = bits.get();
    for (std::size_t at = 0; at < SIZE * 8;) {
        int width = 0;
        // The read that ends the loop takes the leading 1 of the length, which is why run starts
        // at 1. The limit ends the loop when the data runs out and only zeros come; the longest
        // real run needs a width of 14.
        while (bits.get() == 0 && width < 20) {
            ++width;
        }
        std::size_t run = 1;
        for (int i = 0; i < width; ++i) {
            run = run << 1 | bits.get();
        }
        for (std::size_t k = 0; k < run && at < SIZE * 8; ++k, ++at) {
            if (colour) {
                frame[at / 8] = static_cast<std::uint8_t>(frame[at / 8] | 1u << (at % 8));
            }
        }
        colour ^= 1;
    }
}

// ---- LZ4 block
void lz4_length(Bytes& out, std::size_t length)
{
    // A byte of 255 means that more follows, so the last byte must be smaller, even if it is 0:
    // 300 becomes 255, 45 and 255 becomes 255, 0.
    while (length >= 255) {
        out.push_back(255);
        length -= 255;
    }
    out.push_back(static_cast<std::uint8_t>(length));
}

Bytes lz4_encode(const DisplayImage&, const DisplayImage& frame)
{
    // Greedy, longest match at each position over the whole 2 KB; the
    // block's rules: matches of at least 4, the last 5 bytes literals, and
    // no match starting in the last 12.
    constexpr std::size_t MIN_MATCH = 4;
    Bytes out;
    std::size_t anchor = 0;
    std::size_t at = 0;
    while (at + 12 <= SIZE) {
        std::size_t best = 0;
        std::size_t best_distance = 0;
        // Leaves the last five bytes out of any match. At the last allowed start this is 7, still
        // enough for a match.
        const std::size_t longest = SIZE - 5 - at;
        // Searches backwards from the nearest position and replaces a match only with a longer
        // one, so equal lengths keep the smallest distance. A match may run on into the bytes it
        // produces: a row of equal bytes matches at distance 1.
        for (std::size_t from = at; from-- > 0 && best < longest;) {
            std::size_t length = 0;
            while (length < longest && frame[from + length] == frame[at + length]) {
                ++length;
            }
            if (length > best) {
                best = length;
                best_distance = at - from;
            }
        }
        // Nothing worth copying starts here, so the byte joins the literals waiting since anchor.
        if (best < MIN_MATCH) {
            ++at;
            continue;
        }
        const std::size_t literals = at - anchor;
        const std::size_t match = best - MIN_MATCH;
        // The token holds the literal count in its high half and the match length less 4 in its
        // low half. A half of 15 means that length bytes follow. The decoder expects the literals,
        // the distance and the extra match length in this order.
        out.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(literals, 15) << 4 | std::min<std::size_t>(match, 15)));
        if (literals >= 15) {
            lz4_length(out, literals - 15);
        }
        out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(anchor), frame.begin() + static_cast<std::ptrdiff_t>(at));
        out.push_back(static_cast<std::uint8_t>(best_distance & 0xFF));
        out.push_back(static_cast<std::uint8_t>(best_distance >> 8));
        if (match >= 15) {
            lz4_length(out, match - 15);
        }
        at += best;
        anchor = at;
    }
    // The block ends with a sequence of literals only, at least five of them. A blank frame takes
    // 18 bytes: one literal, a match of 2,042 and these five.
    const std::size_t literals = SIZE - anchor;
    out.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(literals, 15) << 4));
    if (literals >= 15) {
        lz4_length(out, literals - 15);
    }
    out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(anchor), frame.end());
    return out;
}

// Undoes lz4_length and moves i past the bytes it reads. Values under 15 are complete and read
// nothing: 15 followed by 255, 45 gives 315.
std::size_t lz4_read_length(const Bytes& bytes, std::size_t& i, std::size_t length)
{
    if (length == 15) {
        std::uint8_t more = 255;
        while (more == 255 && i < bytes.size()) {
            more = bytes[i++];
            length += more;
        }
    }
    return length;
}

void lz4_decode(const Bytes& bytes, DisplayImage& frame)
{
    std::size_t at = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t token = bytes[i++];
        const std::size_t literals = lz4_read_length(bytes, i, token >> 4);
        for (std::size_t k = 0; k < literals && at < SIZE && i < bytes.size(); ++k) {
            frame[at++] = bytes[i++];
        }
        // Only the last sequence has no match, so the end of the data here ends the block.
        if (i >= bytes.size()) {
            break;
        }
        const std::size_t distance = bytes[i] | static_cast<std::size_t>(bytes[i + 1]) << 8;
        i += 2;
        const std::size_t length = lz4_read_length(bytes, i, token & 15) + 4;
        for (std::size_t k = 0; k < length && at < SIZE && distance <= at; ++k, ++at) {
            // Copies byte by byte, because a match longer than its distance reads bytes this loop
            // has just written; a block copy would not repeat them.
            frame[at] = frame[at - distance];
        }
    }
}

// ---- IronOS-style changed bytes
Bytes changes_encode(const DisplayImage& previous, const DisplayImage& frame)
{
    // Two bytes are held for the count, which is known only after the loop. An unchanged frame is
    // just these two.
    Bytes out{0, 0};
    std::size_t count = 0;
    for (std::size_t at = 0; at < SIZE; ++at) {
        if (frame[at] != previous[at]) {
            // Three bytes a change, the position with its low byte first: byte 266 set to 0x20
            // gives 0x0A, 0x01, 0x20.
            out.push_back(static_cast<std::uint8_t>(at & 0xFF));
            out.push_back(static_cast<std::uint8_t>(at >> 8));
            out.push_back(frame[at]);
            ++count;
        }
    }
    out[0] = static_cast<std::uint8_t>(count & 0xFF);
    out[1] = static_cast<std::uint8_t>(count >> 8);
    return out;
}

void changes_decode(const Bytes& bytes, DisplayImage& frame)
{
    const std::size_t count = bytes[0] | static_cast<std::size_t>(bytes[1]) << 8;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = bytes[2 + 3 * k] | static_cast<std::size_t>(bytes[3 + 3 * k]) << 8;
        // The remainder keeps any position inside the frame.
        frame[at % SIZE] = bytes[4 + 3 * k];
    }
}

// ---- oled_animator-style skip, copy and repeat
//   00SSSCCC            skip S (0-7), then copy C (0-7) literal bytes
//   01000000 n          skip n + 1 (1-256)
//   01000001 n          copy n + 1 (1-256) literal bytes
//   1RRRRRRR b          repeat b R + 1 times (1-128)
Bytes skip_copy_encode(const DisplayImage& previous, const DisplayImage& frame)
{
    Bytes out;
    std::size_t at = 0;
    auto unchanged_run = [&](std::size_t from) {
        std::size_t n = 0;
        while (from + n < SIZE && frame[from + n] == previous[from + n]) ++n;
        return n;
    };
    auto repeat_run = [&](std::size_t from) {
        std::size_t n = 1;
        while (from + n < SIZE && n < 128 && frame[from + n] == frame[from]) ++n;
        return n;
    };
    while (at < SIZE) {
        std::size_t skip = unchanged_run(at);
        // Seven is the most the short form can skip. An unchanged frame is eight long skips of
        // 256, or 16 bytes.
        if (skip > 7) {
            const std::size_t n = std::min<std::size_t>(skip, 256);
            out.push_back(0x40);
            out.push_back(static_cast<std::uint8_t>(n - 1));
            at += n;
            continue;
        }
        // Only a short unchanged tail is left, so a skip with no copy ends the frame.
        if (at + skip >= SIZE) {
            out.push_back(static_cast<std::uint8_t>(skip << 3));
            break;
        }
        const std::size_t repeat = repeat_run(at + skip);
        // A repeat takes two bytes, so it saves something from three equal bytes on. It has no
        // room for a skip, which must go out first.
        if (repeat >= 3) {
            if (skip) {
                out.push_back(static_cast<std::uint8_t>(skip << 3));
                at += skip;
            }
            out.push_back(static_cast<std::uint8_t>(0x80 | (repeat - 1)));
            out.push_back(frame[at]);
            at += repeat;
            continue;
        }
        // Literals up to an unchanged stretch or a repeat worth its op.
        std::size_t end = at + skip;
        // One unchanged byte between changes is copied along, since stopping for it would cost a
        // new op and save nothing.
        while (end < SIZE && end - (at + skip) < 256 && unchanged_run(end) < 2 && repeat_run(end) < 3) {
            ++end;
        }
        std::size_t copy = end - (at + skip);
        if (copy == 0) {
            copy = 1;
            end = at + skip + 1;
        }
        if (copy <= 7) {
            // Skip and copy share one byte: skip 3 and copy 2 give 0x1A. The largest value is
            // 0x3F, so it cannot be taken for 0x40 or 0x41.
            out.push_back(static_cast<std::uint8_t>(skip << 3 | copy));
        } else {
            if (skip) {
                out.push_back(static_cast<std::uint8_t>(skip << 3));
            }
            out.push_back(0x41);
            out.push_back(static_cast<std::uint8_t>(copy - 1));
        }
        out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(at + skip), frame.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return out;
}

void skip_copy_decode(const Bytes& bytes, DisplayImage& frame)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes.size() && at < SIZE;) {
        const std::uint8_t op = bytes[i++];
        if (op & 0x80) {
            const std::uint8_t value = bytes[i++];
            for (std::size_t k = 0; k <= (op & 0x7Fu) && at < SIZE; ++k) frame[at++] = value;
        } else if (op == 0x40) {
            // Skipped bytes are not written and keep their values from the previous frame.
            at += bytes[i++] + 1u;
        } else if (op == 0x41) {
            const std::size_t n = bytes[i++] + 1u;
            for (std::size_t k = 0; k < n && at < SIZE; ++k) frame[at++] = bytes[i++];
        } else {
            at += op >> 3 & 7u;
            for (std::size_t k = 0; k < (op & 7u) && at < SIZE; ++k) frame[at++] = bytes[i++];
        }
    }
}

}  // namespace

const std::vector<PeerFormat>& peer_formats()
{
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // order sets the benchmark's columns, and names of up to 22 characters fit them.
    static const std::vector<PeerFormat> formats = {
        {"RLE (LVGL)", rle_encode, rle_decode},
        {"bit RLE (Arduboy)", bit_rle_encode, bit_rle_decode},
        {"LZ4 block", lz4_encode, lz4_decode},
        {"changed bytes (IronOS)", changes_encode, changes_decode},
        {"skip/copy/repeat", skip_copy_encode, skip_copy_decode},
    };
    return formats;
}

}  // namespace pixfold

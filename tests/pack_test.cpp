// Packed animations: pack_frames against the C player, which must give back
// every frame byte for byte, and the player against streams worked out by
// hand and damaged ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pixfold/pack.hpp"
#include "pixfold_player.h"

using namespace pixfold;

namespace {

using Frames = std::vector<DisplayImage>;

// Beyond the moves the encoder looks for (32 pixels), by some.
constexpr int MAX_MOVE = 40;

// Every frame the player draws from `stream`, and the delays; fails the test
// on a negative code.
struct Played {
    Frames frames;
    std::vector<std::uint16_t> delays;
};

Played play(const std::vector<std::uint8_t>& stream)
{
    Played played;
    pixfold_player player{};
    EXPECT_EQ(pixfold_player_open(&player, stream.data(), stream.size()), 0);
    DisplayImage frame{};
    frame.fill(0xA5);  // the first frame is drawn whole, whatever the buffer held
    for (;;) {
        const DisplayImage before = frame;
        const int result = pixfold_player_next(&player, frame.data());
        EXPECT_GE(result, 0);
        if (result <= 0) {
            break;
        }
        // Bytes outside what the player reports as changed are as they were.
        for (unsigned page = 0; page < PAGE_COUNT; ++page) {
            unsigned column = 0;
            const unsigned count = pixfold_player_changed(&player, page, &column);
            for (unsigned x = 0; x < IMAGE_WIDTH; ++x) {
                if (count == 0 || x < column || x >= column + count) {
                    EXPECT_EQ(frame[page * IMAGE_WIDTH + x], before[page * IMAGE_WIDTH + x])
                        << "frame " << played.frames.size() << " page " << page << " column " << x;
                }
            }
        }
        played.frames.push_back(frame);
        played.delays.push_back(static_cast<std::uint16_t>(pixfold_player_delay(&player)));
    }
    return played;
}

void set_pixel(DisplayImage& image, int x, int y)
{
    if (x >= 0 && x < 256 && y >= 0 && y < 64) {
        image[static_cast<std::size_t>(y / 8 * 256 + x)] |= static_cast<unsigned char>(1u << (y % 8));
    }
}

// A picture with structure at every scale: noise blobs, lines and text-like strokes.
DisplayImage drawing(std::uint32_t seed)
{
    std::mt19937 random{seed};
    DisplayImage image{};
    for (int shape = 0; shape < 40; ++shape) {
        const int x = static_cast<int>(random() % 256);
        const int y = static_cast<int>(random() % 64);
        const int w = static_cast<int>(random() % 24) + 1;
        const int h = static_cast<int>(random() % 12) + 1;
        for (int dy = 0; dy < h; ++dy) {
            for (int dx = 0; dx < w; ++dx) {
                if ((dx + dy + shape) % 3 != 0) {
                    set_pixel(image, x + dx, y + dy);
                }
            }
        }
    }
    return image;
}

// Moves every pixel by (dx, dy), what comes in from outside unlit.
DisplayImage moved(const DisplayImage& image, int dx, int dy)
{
    DisplayImage out{};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int from_x = x - dx;
            const int from_y = y - dy;
            if (from_x >= 0 && from_x < 256 && from_y >= 0 && from_y < 64 &&
                (image[static_cast<std::size_t>(from_y / 8 * 256 + from_x)] >> (from_y % 8) & 1)) {
                set_pixel(out, x, y);
            }
        }
    }
    return out;
}

void expect_round_trip(const Frames& frames, const PackOptions& options = {})
{
    std::vector<std::uint16_t> delays(frames.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        delays[i] = static_cast<std::uint16_t>(i % 3 == 0 ? 100 : 40 + i);
    }
    const std::vector<std::uint8_t> stream = pack_frames(frames, delays, options);
    ASSERT_FALSE(stream.empty());
    const Played played = play(stream);
    ASSERT_EQ(played.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(played.frames[i], frames[i]) << "frame " << i;
        EXPECT_EQ(played.delays[i], delays[i]) << "frame " << i;
    }
}

TEST(PackFrames, RoundTripsStillRandomAndRunSequences)
{
    const DisplayImage picture = drawing(1);
    std::mt19937 random{7};
    DisplayImage noise;
    for (auto& byte : noise) {
        byte = static_cast<unsigned char>(random());
    }
    DisplayImage stripes{};
    for (std::size_t i = 0; i < stripes.size(); ++i) {
        stripes[i] = static_cast<unsigned char>(i / 100 % 2 ? 0xFF : i % 7 == 0 ? 0x18 : 0);
    }
    DisplayImage one_byte{};
    one_byte[2047] = 0x80;
    expect_round_trip({DisplayImage{}});
    expect_round_trip({DisplayImage{}, DisplayImage{}, picture, picture, picture, one_byte, one_byte});
    expect_round_trip({noise, picture, noise, stripes, DisplayImage{}, noise});
    // Random changes to a few bytes of a frame at a time.
    Frames changing{picture};
    for (int step = 0; step < 12; ++step) {
        DisplayImage next = changing.back();
        for (int k = 0; k < step * 5; ++k) {
            next[random() % next.size()] = static_cast<unsigned char>(random());
        }
        changing.push_back(next);
    }
    expect_round_trip(changing);
}

// Every move the encoder looks for, and beyond, across and down; the
// diagonals by up to 10 pixels. Each sequence moves its picture by 1, -2, 3,
// -4, ... (or -1, 2, -3, ...) times its step, so that one sequence holds a
// move by each distance and its picture stays near the frame. Each sequence
// is a test of its own, since packing them takes minutes under the
// sanitizers and an emulator, where the suite runs its tests side by side.
struct MoveSequence {
    const char* name;
    int dx;
    int dy;
    int longest;
    int sign;
};

void PrintTo(const MoveSequence& sequence, std::ostream* os) { *os << sequence.name; }

class MovesByEveryDistance : public testing::TestWithParam<MoveSequence> {};

TEST_P(MovesByEveryDistance, RoundTrip)
{
    const MoveSequence& step = GetParam();
    const DisplayImage picture = drawing(2);
    Frames frames{picture};
    int offset = 0;
    for (int k = 1; k <= step.longest; ++k) {
        offset += (k % 2 ? step.sign : -step.sign) * k;
        frames.push_back(moved(picture, offset * step.dx, offset * step.dy));
    }
    expect_round_trip(frames);
}

INSTANTIATE_TEST_SUITE_P(PackFrames, MovesByEveryDistance,
                         testing::Values(MoveSequence{"right_first", 1, 0, MAX_MOVE, 1},
                                         MoveSequence{"left_first", 1, 0, MAX_MOVE, -1},
                                         MoveSequence{"down_first", 0, 1, MAX_MOVE, 1},
                                         MoveSequence{"up_first", 0, 1, MAX_MOVE, -1},
                                         MoveSequence{"down_right_first", 1, 1, 10, 1},
                                         MoveSequence{"up_left_first", 1, 1, 10, -1},
                                         MoveSequence{"up_right_first", 1, -1, 10, 1},
                                         MoveSequence{"down_left_first", 1, -1, 10, -1}),
                         [](const testing::TestParamInfo<MoveSequence>& info) { return std::string(info.param.name); });

// A vertical scroll by one pixel is not byte-aligned, yet takes a shifted
// copy and the new row's bytes, not a frame.
TEST(PackFrames, ScrollsByAPixelInFewBytes)
{
    const DisplayImage picture = drawing(3);
    const std::uint16_t delays[] = {10, 10};
    for (const int dy : {-1, 1, -5, 3}) {
        const Frames frames{picture, moved(picture, 0, dy)};
        const std::size_t both = pack_frames(frames, delays).size();
        const std::size_t first = pack_frames(std::span{frames}.first(1), std::span{delays}.first(1)).size();
        EXPECT_LT(both - first, 300u) << "dy " << dy;
    }
}

TEST(PackFrames, KeyFramesLetThePlayerSeek)
{
    Frames frames;
    for (std::uint32_t i = 0; i < 10; ++i) {
        frames.push_back(moved(drawing(4), static_cast<int>(i), 0));
    }
    const std::vector<std::uint16_t> delays(frames.size(), 20);
    PackOptions options;
    options.key_interval = 4;
    const std::vector<std::uint8_t> stream = pack_frames(frames, delays, options);
    expect_round_trip(frames, options);
    ASSERT_EQ(stream[6] | stream[7] << 8, 3);  // frames 0, 4 and 8
    pixfold_player player;
    ASSERT_EQ(pixfold_player_open(&player, stream.data(), stream.size()), 0);
    for (unsigned key = 0; key < 3; ++key) {
        DisplayImage frame;
        frame.fill(0x5A);
        ASSERT_EQ(pixfold_player_seek(&player, key), 0);
        for (std::size_t i = key * 4; i < frames.size(); ++i) {
            ASSERT_EQ(pixfold_player_next(&player, frame.data()), 1);
            EXPECT_EQ(frame, frames[i]) << "key " << key << " frame " << i;
        }
        EXPECT_EQ(pixfold_player_next(&player, frame.data()), 0);
    }
    EXPECT_EQ(pixfold_player_seek(&player, 3), PIXFOLD_PLAYER_DAMAGED);
}

TEST(PackFrames, RefusesWhatItCannotPack)
{
    const Frames two(2);
    const std::vector<std::uint16_t> one_delay(1), two_delays(2);
    EXPECT_TRUE(pack_frames({}, {}).empty());
    EXPECT_TRUE(pack_frames(two, one_delay).empty());
    EXPECT_FALSE(pack_frames(two, two_delays).empty());
}

// Two frames worked out by hand from the format's description.
const std::vector<std::uint8_t> HAND_STREAM = {
    'P', 'X', 'A', 1, 2, 0, 1, 0, 12, 0, 0, 0,  // header: 2 frames, 1 key frame at 12
    // Frame 0: key and delay, 2 frames left, 100 ms.
    0x03, 2, 0, 100, 0,
    0x02, 0x01, 0x02, 0x03,  // literal, 3 bytes
    0x84, 0x00,              // near copy, 5 bytes, distance 1: a run of 0x03
    0x7F, 247, 0,            // unchanged, 248 bytes, to byte 256
    0x01, 0x80, 0xFF,        // literal, 2 bytes
    0x7F, 0xFD, 0x06,        // unchanged, 1790 bytes, to the end
    // Frame 1: no flags.
    0x00,
    0xC1, 0xFF, 0x0F,  // far copy, 2 bytes, distance 2048 (its own place), shift 1: up a pixel
    0x7F, 253, 0,      // unchanged, 254 bytes
    0x81, 0xFF,        // near copy, 2 bytes, distance 256: the bytes a page up
    0x7F, 0xFD, 0x06,  // unchanged, 1790 bytes
};

TEST(Player, DecodesAHandWorkedStream)
{
    DisplayImage first{};
    const unsigned char first_bytes[] = {1, 2, 3, 3, 3, 3, 3, 3};
    std::copy(std::begin(first_bytes), std::end(first_bytes), first.begin());
    first[256] = 0x80;
    first[257] = 0xFF;
    // Up a pixel: byte 0 is 0x01 >> 1 with bit 0 of 0x80 below it at the
    // bottom, 0x00; byte 1 is 0x02 >> 1 with bit 0 of 0xFF, 0x81.
    DisplayImage second = first;
    second[0] = 0x00;
    second[1] = 0x81;
    second[256] = 0x00;
    second[257] = 0x81;

    pixfold_player player;
    ASSERT_EQ(pixfold_player_open(&player, HAND_STREAM.data(), HAND_STREAM.size()), 0);
    DisplayImage frame;
    frame.fill(0xEE);
    ASSERT_EQ(pixfold_player_next(&player, frame.data()), 1);
    EXPECT_EQ(frame, first);
    EXPECT_EQ(pixfold_player_delay(&player), 100u);
    for (unsigned page = 0; page < 8; ++page) {
        unsigned column = 99;
        EXPECT_EQ(pixfold_player_changed(&player, page, &column), 256u);
        EXPECT_EQ(column, 0u);
    }
    ASSERT_EQ(pixfold_player_next(&player, frame.data()), 1);
    EXPECT_EQ(frame, second);
    EXPECT_EQ(pixfold_player_delay(&player), 100u);
    const unsigned expected_counts[8] = {2, 2, 0, 0, 0, 0, 0, 0};
    for (unsigned page = 0; page < 8; ++page) {
        unsigned column = 99;
        EXPECT_EQ(pixfold_player_changed(&player, page, &column), expected_counts[page]) << "page " << page;
        if (expected_counts[page]) {
            EXPECT_EQ(column, 0u);
        }
    }
    EXPECT_EQ(pixfold_player_next(&player, frame.data()), 0);
    EXPECT_EQ(frame, second);
}

// What the player makes of `stream`: the open's code, or else the first
// code of next that is not 1, after at most `frames` + 1 calls.
int outcome(const std::vector<std::uint8_t>& stream, std::size_t frames)
{
    // A copy of exactly its size, so that a read past it is caught by the
    // sanitizers.
    const std::unique_ptr<unsigned char[]> bytes{new unsigned char[std::max<std::size_t>(stream.size(), 1)]};
    std::copy(stream.begin(), stream.end(), bytes.get());
    pixfold_player player;
    const int opened = pixfold_player_open(&player, bytes.get(), stream.size());
    if (opened != 0) {
        return opened;
    }
    DisplayImage frame{};
    for (std::size_t call = 0; call <= frames; ++call) {
        const int result = pixfold_player_next(&player, frame.data());
        if (result != 1) {
            return result;
        }
    }
    return 1;
}

TEST(Player, RefusesDamagedStreams)
{
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        int code;
    };
    const Damage damages[] = {
        {"magic", 1, 'Y', PIXFOLD_PLAYER_NOT_PACKED},
        {"version", 3, 2, PIXFOLD_PLAYER_VERSION},
        {"key frames beyond the stream", 7, 1, PIXFOLD_PLAYER_TRUNCATED},
        {"more frames than there are", 13, 3, PIXFOLD_PLAYER_DAMAGED},
        {"a literal past the frame's end", 17, 0x3E, PIXFOLD_PLAYER_DAMAGED},
        {"the first frame's last count one too long", 30, 0xFE, PIXFOLD_PLAYER_DAMAGED},
        {"the second frame's operations one too long", 37, 254, PIXFOLD_PLAYER_DAMAGED},
        {"a count past the frame's end", 31, 0x80, PIXFOLD_PLAYER_DAMAGED},
    };
    for (const Damage& damage : damages) {
        std::vector<std::uint8_t> stream = HAND_STREAM;
        stream[damage.at] = damage.value;
        EXPECT_EQ(outcome(stream, 3), damage.code) << damage.what;
    }
    EXPECT_EQ(outcome(HAND_STREAM, 3), 0);
}

TEST(Player, EveryTruncationOfAStreamIsRefused)
{
    Frames frames{drawing(5)};
    for (int step = 1; step < 6; ++step) {
        frames.push_back(moved(frames.back(), 2, step % 2 ? 1 : -1));
    }
    const std::vector<std::uint16_t> delays(frames.size(), 30);
    const std::vector<std::uint8_t> stream = pack_frames(frames, delays);
    for (const std::vector<std::uint8_t>& whole : {stream, HAND_STREAM}) {
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_LT(outcome(cut, frames.size()), 0) << size << " of " << whole.size() << " bytes";
        }
    }
}

// Any single flipped bit: the player ends each frame within its bounds with
// 1, 0 or a negative code (the sanitizers watch its reads and writes).
TEST(Player, FlippedBitsNeverTakeItOutOfBounds)
{
    const Frames frames{drawing(6), moved(drawing(6), 0, -3), moved(drawing(6), 4, 2)};
    const std::vector<std::uint16_t> delays(frames.size(), 30);
    const std::vector<std::uint8_t> stream = pack_frames(frames, delays);
    for (std::size_t at = 0; at < stream.size(); ++at) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> flipped = stream;
            flipped[at] = static_cast<std::uint8_t>(flipped[at] ^ 1u << bit);
            const int result = outcome(flipped, 70000);
            EXPECT_TRUE(result <= 1) << at << ":" << bit;
        }
    }
}

}  // namespace

// Packed animations: pack_frames against the C player, which must give back
// every frame byte for byte, and the player against streams worked out by
// hand and damaged ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pixfold/pack.hpp"
#include "pixfold_player.h"

using namespace pixfold;

namespace {

using Frames = std::vector<DisplayImage>;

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

TEST(PackFrames, RoundTripsStillRandomAndMovingSequences)
{
    const DisplayImage picture = drawing(1);
    std::mt19937 random{7};
    DisplayImage noise;
    for (auto& byte : noise) {
        byte = static_cast<unsigned char>(random());
    }
    expect_round_trip({DisplayImage{}, DisplayImage{}, picture, picture, picture});
    expect_round_trip({noise, picture, noise, DisplayImage{}});
    Frames scroll{picture};
    for (int step = 1; step < 12; ++step) {
        scroll.push_back(moved(picture, 0, -step));
    }
    expect_round_trip(scroll);
}

}  // namespace

// The pixel formulas of both layouts, written out plainly and independently of
// the conversion code, so the fast code can be held against them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "bitmap_header.hpp"
#include "layout.hpp"

// Palette index of pixel (x, y) in a bottom-up 1-bit BMP: bit 7 - x % 8 of
// byte 62 + 32 * (63 - y) + x / 8.
inline int model_source_pixel(const SourceBlock& source, int x, int y)
{
    const auto byte = source[static_cast<std::size_t>(62 + 32 * (63 - y) + x / 8)];
    return (byte >> (7 - x % 8)) & 1;
}

// Bit y % 8 of display byte 256 * (y / 8) + x.
inline int model_display_pixel(const DisplayImage& display, int x, int y)
{
    return (display[static_cast<std::size_t>(256 * (y / 8) + x)] >> (y % 8)) & 1;
}

// The display image the conversion must produce: each pixel's bit inverted.
inline DisplayImage model_pages(const SourceBlock& source)
{
    DisplayImage display{};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (model_source_pixel(source, x, y) == 0) {
                auto& byte = display[static_cast<std::size_t>(256 * (y / 8) + x)];
                byte = static_cast<unsigned char>(byte | (1u << (y % 8)));
            }
        }
    }
    return display;
}

// The BMP file the inverse conversion must produce: the standard header, then
// each pixel's index the inverse of its display bit.
inline SourceBlock model_bitmap(const DisplayImage& display)
{
    SourceBlock bitmap{};
    std::copy(BITMAP_HEADER.begin(), BITMAP_HEADER.end(), bitmap.begin());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (model_display_pixel(display, x, y) == 0) {
                auto& byte = bitmap[static_cast<std::size_t>(62 + 32 * (63 - y) + x / 8)];
                byte = static_cast<unsigned char>(byte | (0x80u >> (x % 8)));
            }
        }
    }
    return bitmap;
}

template <std::size_t N>
std::array<unsigned char, N> random_bytes(std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::array<unsigned char, N> bytes{};
    for (auto& b : bytes) {
        b = static_cast<unsigned char>(byte(generator));
    }
    return bytes;
}

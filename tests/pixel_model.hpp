// The pixel formulas of both layouts, written out plainly and independently of
// the conversion code, so the fast code can be held against them. A picture
// in between is a LitPicture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "pixfold/bitmap_header.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"

namespace pixfold {

// The picture a bottom-up 1-bit BMP shows on the display: pixel (x, y) is
// bit 7 - x % 8 of byte 62 + 32 * (63 - y) + x / 8, lit where that palette
// index is 0.
inline LitPicture model_source_picture(const SourceBlock& source)
{
    LitPicture picture;
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            const auto byte = source[62 + 32 * (63 - y) + x / 8];
            picture.set_lit(x, y, ((byte >> (7 - x % 8)) & 1) == 0);
        }
    }
    return picture;
}

// The picture a frame shows: pixel (x, y) is bit y % 8 of byte
// 256 * (y / 8) + x, lit where it is 1.
inline LitPicture model_display_picture(const DisplayImage& display)
{
    LitPicture picture;
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            picture.set_lit(x, y, ((display[256 * (y / 8) + x] >> (y % 8)) & 1) != 0);
        }
    }
    return picture;
}

// The frame that shows `picture`.
inline DisplayImage model_frame(const LitPicture& picture)
{
    DisplayImage display{};
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            if (picture.lit(x, y)) {
                auto& byte = display[256 * (y / 8) + x];
                byte = static_cast<unsigned char>(byte | (1U << (y % 8)));
            }
        }
    }
    return display;
}

// The display image the conversion must produce: each pixel's bit inverted.
inline DisplayImage model_pages(const SourceBlock& source) { return model_frame(model_source_picture(source)); }

// The BMP file the inverse conversion must produce: the standard header, then
// each pixel's index the inverse of its display bit.
inline SourceBlock model_bitmap(const DisplayImage& display)
{
    const LitPicture picture = model_display_picture(display);
    SourceBlock bitmap{};
    std::copy(BITMAP_HEADER.begin(), BITMAP_HEADER.end(), bitmap.begin());
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 256; ++x) {
            if (!picture.lit(x, y)) {
                auto& byte = bitmap[62 + 32 * (63 - y) + x / 8];
                byte = static_cast<unsigned char>(byte | (0x80U >> (x % 8)));
            }
        }
    }
    return bitmap;
}

}  // namespace pixfold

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

// Whether `convert`, from N bytes to an array of bytes, is affine over GF(2)
// on 20 random pairs: convert(a ^ b) == convert(a) ^ convert(b) ^ convert(0).
// With the zero input and each single bit held to a model, that pins down
// every input. The first seed that fails, or 0.
template <std::size_t N, class Convert>
std::uint32_t first_seed_not_affine(Convert convert)
{
    const auto zero = convert(std::array<unsigned char, N>{});
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const auto a = random_bytes<N>(2 * seed);
        const auto b = random_bytes<N>(2 * seed + 1);
        std::array<unsigned char, N> sum{};
        for (std::size_t i = 0; i < N; ++i) {
            sum[i] = static_cast<unsigned char>(a[i] ^ b[i]);
        }
        const auto ca = convert(a);
        const auto cb = convert(b);
        auto expected = zero;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expected[i] = static_cast<unsigned char>(ca[i] ^ cb[i] ^ zero[i]);
        }
        if (convert(sum) != expected) {
            return seed;
        }
    }
    return 0;
}

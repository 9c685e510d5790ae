// A page is one byte a column, its least significant bit at the top: a
// mirror reverses the bytes of each page; a flip reverses the order of the
// pages and the bits of each byte.
#include "pixfold/frame_orientation.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

namespace pixfold {

namespace {

constexpr unsigned char reversed_bits(unsigned char byte)
{
    unsigned value = byte;
    value = (value & 0xF0U) >> 4 | (value & 0x0FU) << 4;
    value = (value & 0xCCU) >> 2 | (value & 0x33U) << 2;
    value = (value & 0xAAU) >> 1 | (value & 0x55U) << 1;
    return static_cast<unsigned char>(value);
}

}  // namespace

void mirror_frame(DisplayImage& frame)
{
    for (std::size_t page = 0; page < PAGE_COUNT; ++page) {
        const std::span<unsigned char, PAGE_SIZE> columns(frame.data() + display_byte_offset(page, 0), PAGE_SIZE);
        std::reverse(columns.begin(), columns.end());
    }
}

void flip_frame(DisplayImage& frame)
{
    // Reversing the whole frame reverses the pages' order and, in each, the
    // columns; a mirror puts the columns back.
    std::reverse(frame.begin(), frame.end());
    mirror_frame(frame);
    std::transform(frame.begin(), frame.end(), frame.begin(), reversed_bits);
}

void rotate_frame_180(DisplayImage& frame)
{
    std::reverse(frame.begin(), frame.end());
    std::transform(frame.begin(), frame.end(), frame.begin(), reversed_bits);
}

void invert_frame(DisplayImage& frame)
{
    std::transform(frame.begin(), frame.end(), frame.begin(),
                   [](unsigned char byte) { return static_cast<unsigned char>(~byte); });
}

bool orient_frame(DisplayImage& frame, const ToneOptions& tone)
{
    if (quarter_turn(tone.rotation)) {
        return false;
    }
    if (half_turn(tone)) {
        rotate_frame_180(frame);
    }
    if (tone.mirror) {
        mirror_frame(frame);
    }
    if (tone.flip) {
        flip_frame(frame);
    }
    if (tone.invert) {
        invert_frame(frame);
    }
    return true;
}

}  // namespace pixfold

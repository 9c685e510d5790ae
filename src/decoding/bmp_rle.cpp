#include "bmp_rle.hpp"

#include <cstring>

namespace pixfold {

namespace {

// Where the next pixel goes: x along the row, and the row counted from the
// bottom, as the runs count it.
class Cursor {
public:
    Cursor(RlePicture& picture, std::uint32_t width, std::uint32_t height)
        : picture_(picture), width_(width), height_(height)
    {
    }

    void put(std::uint8_t index)
    {
        if (x_ < width_ && row_ < height_) {
            const std::size_t at = std::size_t{height_ - 1 - row_} * width_ + x_;
            picture_.indices.data()[at] = index;
            picture_.drawn.data()[at] = 1;
        }
        ++x_;
    }
    void end_line()
    {
        x_ = 0;
        ++row_;
    }
    void move(std::uint32_t right, std::uint32_t up)
    {
        x_ += right;
        row_ += up;
    }
    [[nodiscard]] bool past_the_picture() const { return row_ >= height_; }

private:
    RlePicture& picture_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t x_ = 0;
    std::uint32_t row_ = 0;
};

// The i-th index a byte gives: the byte, or its high and low halves by turns.
std::uint8_t index_of(std::uint8_t byte, std::uint32_t i, bool nibbles)
{
    if (!nibbles) {
        return byte;
    }
    return static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
}

// After a 0 and `value` (2 or more): a move, or `value` indices as they are,
// padded to a whole 16-bit word. False where the data ends within it.
bool escape(std::span<const std::uint8_t> data, std::uint8_t value, bool nibbles, std::size_t& at, Cursor& cursor)
{
    if (value == 2) {
        if (at + 2 > data.size()) {
            return false;
        }
        cursor.move(data[at], data[at + 1]);
        at += 2;
        return true;
    }
    const std::size_t bytes = nibbles ? (static_cast<std::size_t>(value) + 1) / 2 : value;
    if (at + bytes > data.size()) {
        return false;
    }
    for (std::uint32_t i = 0; i < value; ++i) {
        cursor.put(index_of(data[at + (nibbles ? i / 2 : i)], i, nibbles));
    }
    at += bytes + bytes % 2;
    return true;
}

}  // namespace

RleStatus decode_bmp_rle(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t depth, RlePicture& picture)
{
    const std::size_t size = std::size_t{width} * height;
    picture.indices = Bytes(size);
    picture.drawn = Bytes(size);
    if (picture.indices.empty() || picture.drawn.empty()) {
        return RleStatus::out_of_memory;
    }
    std::memset(picture.drawn.data(), 0, size);
    Cursor cursor(picture, width, height);
    const bool nibbles = depth == 4;
    std::size_t at = 0;
    while (at + 2 <= data.size()) {
        const std::uint32_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count != 0) {  // a run: one index, or two by turns
            for (std::uint32_t i = 0; i < count; ++i) {
                cursor.put(index_of(value, i, nibbles));
            }
        } else if (value == 0) {
            cursor.end_line();
        } else if (value == 1) {
            return RleStatus::ok;
        } else if (!escape(data, value, nibbles, at, cursor)) {
            break;
        }
        if (cursor.past_the_picture()) {
            return RleStatus::ok;
        }
    }
    return RleStatus::truncated;
}

}  // namespace pixfold

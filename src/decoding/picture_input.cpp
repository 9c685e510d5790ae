/*
 * Hands out a picture file's bytes in order, from a stdio stream or from a span of memory that
 * shrinks as it is used. Bytes that peek pulls from the source wait in a small buffer, which read
 * empties before it turns to the source, so looking ahead loses nothing. read_whole goes through
 * read and so begins with any peeked bytes.
 */
#include "picture_input.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pixfold {

std::size_t PictureInput::read_source(std::uint8_t* into, std::size_t size)
{
    if (stream_ == nullptr) {
        const std::size_t taken = std::min(size, memory_.size());
        if (taken != 0) {
            std::memcpy(into, memory_.data(), taken);
            memory_ = memory_.subspan(taken);
        }
        return taken;
    }
    const std::size_t taken = std::fread(into, 1, size, stream_);
    if (taken < size && std::ferror(stream_) != 0) {
        failed_ = true;
    }
    return taken;
}

std::size_t PictureInput::read(std::uint8_t* into, std::size_t size)
{
    const std::size_t held = std::min(size, peeked_end_ - peeked_start_);
    if (held != 0) {
        std::memcpy(into, peeked_.data() + peeked_start_, held);
        peeked_start_ += held;
    }
    // After peek(12), a read of 100 takes 12 bytes from the buffer and 88 from the source.
    return held == size ? held : held + read_source(into + held, size - held);
}

std::span<const std::uint8_t> PictureInput::peek(std::size_t size)
{
    size = std::min(size, PEEK_SIZE);
    const std::size_t held = peeked_end_ - peeked_start_;
    if (held < size) {
        // The ranges can overlap, hence memmove; it overwrites the buffer that spans from earlier
        // peeks point into.
        std::memmove(peeked_.data(), peeked_.data() + peeked_start_, held);
        peeked_start_ = 0;
        peeked_end_ = held + read_source(peeked_.data() + held, size - held);
    }
    return {peeked_.data() + peeked_start_, std::min(size, peeked_end_ - peeked_start_)};
}

PictureInput::Whole PictureInput::read_whole()
{
    constexpr std::size_t FIRST_SIZE = std::size_t{1} << 16;
    // One byte past the limit: filling this much proves the file too large, while a file of
    // exactly the limit still ends in a short read.
    constexpr auto MOST_HELD = static_cast<std::size_t>(MAX_PICTURE_FILE_SIZE) + 1;
    Whole whole;
    for (;;) {
        if (whole.size == whole.bytes.size()) {
            if (whole.size == MOST_HELD) {
                whole.too_large = true;
                whole.bytes = Bytes();
                return whole;
            }
            const std::size_t doubled = whole.bytes.empty() ? FIRST_SIZE : 2 * whole.bytes.size();
            Bytes larger(doubled < MOST_HELD ? doubled : MOST_HELD);
            if (larger.empty()) {
                whole.out_of_memory = true;
                whole.bytes = Bytes();
                return whole;
            }
            if (whole.size != 0) {
                std::memcpy(larger.data(), whole.bytes.data(), whole.size);
            }
            whole.bytes = std::move(larger);
        }
        const std::size_t wanted = whole.bytes.size() - whole.size;
        const std::size_t got = read(whole.bytes.data() + whole.size, wanted);
        whole.size += got;
        // A read error ends here too, so the caller must ask failed(); bytes can be longer than
        // size, which alone counts what was read.
        if (got < wanted) {
            return whole;
        }
    }
}

}  // namespace pixfold

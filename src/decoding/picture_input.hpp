// The bytes of a picture file as its reader takes them: from the start, in
// order, from a stream (a file or a pipe) or from memory, with a look at the
// first bytes first, so the format is told by its signature before any
// reader takes the stream. A reader that needs the whole file at once reads
// it into memory here, within a limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "png_picture.hpp"

namespace pixfold {

class PictureInput {
public:
    // From a stream, read with fread; the stream stays the caller's. `size`
    // is the file's, where the system tells it (a regular file), so that one
    // over the limit is refused before any of it is read.
    explicit PictureInput(std::FILE* stream, std::optional<std::uint64_t> size = std::nullopt)
        : stream_(stream), size_(size)
    {
    }
    // From memory that outlives the input.
    explicit PictureInput(std::span<const std::uint8_t> bytes) : memory_(bytes) {}

    // Up to `size` bytes into `into`; fewer only at the end of the file or
    // on a read error (failed() then says so).
    std::size_t read(std::uint8_t* into, std::size_t size);

    // The next bytes, up to `size` (at most PEEK_SIZE), without taking them:
    // fewer only where the file ends.
    static constexpr std::size_t PEEK_SIZE = 16;
    std::span<const std::uint8_t> peek(std::size_t size);

    // Whether the file is known, before it is read, to hold more than
    // MAX_PICTURE_FILE_SIZE bytes.
    [[nodiscard]] bool known_too_large() const { return size_.has_value() && *size_ > MAX_PICTURE_FILE_SIZE; }

    // Whether reading the stream failed (errno says why), as against its end.
    [[nodiscard]] bool failed() const { return failed_; }

    // The rest of the file, whole: an empty Bytes, with `too_large` set,
    // where it holds more than MAX_PICTURE_FILE_SIZE bytes, or with
    // `out_of_memory` set where its bytes do not fit. A stream is read into
    // blocks that double, so it costs less than twice its size.
    struct Whole {
        Bytes bytes;
        std::size_t size = 0;
        bool too_large = false;
        bool out_of_memory = false;
    };
    Whole read_whole();

private:
    std::size_t read_source(std::uint8_t* into, std::size_t size);

    std::FILE* stream_ = nullptr;
    std::optional<std::uint64_t> size_;
    std::span<const std::uint8_t> memory_;
    std::array<std::uint8_t, PEEK_SIZE> peeked_{};
    std::size_t peeked_start_ = 0;
    std::size_t peeked_end_ = 0;
    bool failed_ = false;
};

}  // namespace pixfold

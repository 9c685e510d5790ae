// A PNG file read whole into memory for decode_png, with no more memory than
// the file needs and never more than MAX_PNG_FILE_SIZE and a byte: the one
// byte past the limit is how a file too large is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "png_picture.hpp"

namespace pixfold {

enum class PngFileStatus : std::uint8_t {
    read,
    cannot_read,    // reading failed; errno says why
    too_large,      // the file holds more than MAX_PNG_FILE_SIZE bytes
    out_of_memory,  // its bytes did not fit in memory
};

struct PngFile {
    PngFileStatus status = PngFileStatus::read;
    Bytes bytes;
    std::size_t size = 0;  // of the bytes, those read
};

// The bytes read, for decode_png.
inline std::span<const std::uint8_t> content_of(const PngFile& file) { return {file.bytes.data(), file.size}; }

// Reads `input` from where it stands to its end. The stream is left open, for
// the caller to close once it has taken errno.
//
// `regular_size` is the file's size when it is a regular file (as
// regular_file_size gives it). Such a file larger than the limit is refused
// at once, before a byte is read; a smaller one is read into one block of its
// size and a byte, the byte that tells a file grown since. A file that grows
// or shrinks while it is read is taken as far as it is read, a grown one
// within the limit as a stream is. A stream of no known size (a pipe) is read
// into blocks that double, each copied into the next: it costs less than twice
// its size, and never more than the limit and a byte.
PngFile read_png_file(std::FILE* input, std::optional<std::uint64_t> regular_size);

}  // namespace pixfold

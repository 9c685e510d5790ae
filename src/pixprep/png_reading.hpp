// A PNG file read whole into memory for decode_png, with no more memory than
// the file needs and never more than MAX_PNG_FILE_SIZE and a byte: the one
// byte past the limit is how a file too large is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "png_picture.hpp"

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
PngFile read_png_file(std::FILE* input);

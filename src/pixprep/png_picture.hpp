// PNG decoding for the picture preparation: a whole PNG file, held in memory,
// becomes 8-bit RGBA pixels (pixfold::RgbaPicture's layout) of the values it
// stores, whatever its colour type and bit depth (palette, grey, 16-bit,
// transparency chunk, interlaced): 16-bit samples give their high byte, as
// browsers show them, and no gamma or colour profile is applied, so the grey
// is the luma of the stored values, as the README's recipes take it.
//
// The size is checked against the preparation's limits (MAX_PICTURE_SIDE,
// MAX_PICTURE_PIXELS) before any pixel memory is taken, so a malformed or
// huge file costs at most 4 bytes for each pixel within those limits
// (1 GiB at the largest), besides the file itself. No file I/O here.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "pixfold/prepare.hpp"

// Files larger than this are not read: 4 bytes for each of the most pixels
// taken, 1 GiB, more than any PNG within the limits needs.
inline constexpr std::uint64_t MAX_PNG_FILE_SIZE = 4 * pixfold::MAX_PICTURE_PIXELS;

enum class PngStatus : std::uint8_t {
    ok,
    not_png,            // the file does not start with the PNG signature
    truncated,      // it ends before the picture does
    damaged,        // libpng refused it; `detail` says why
    too_large,      // beyond MAX_PICTURE_SIDE or MAX_PICTURE_PIXELS; `width` and `height` say how large
    out_of_memory,  // the pixels did not fit in memory
};

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};

struct DecodedPng {
    PngStatus status = PngStatus::damaged;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unique_ptr<std::uint8_t[], FreeMemory> pixels;  // 4 * width * height bytes when ok
    std::array<char, 64> detail{};  // libpng's own words when damaged, NUL-terminated

    [[nodiscard]] pixfold::RgbaPicture picture() const { return {pixels.get(), width, height}; }
};

DecodedPng decode_png(std::span<const std::uint8_t> file);

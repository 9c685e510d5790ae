// PNG decoding for the picture preparation: a whole PNG file, held in memory,
// becomes 8-bit RGBA pixels (pixfold::RgbaPicture's layout) of the values it
// stores, whatever its colour type and bit depth (palette, grey, 16-bit,
// transparency chunk, interlaced): 16-bit samples give their high byte, as
// browsers show them, and no gamma or colour profile is applied, so the grey
// is the luma of the stored values, as the recipes of docs/recipes.md take it.
//
// Only IHDR, PLTE, tRNS and IDAT are read; every other chunk, text and
// colour profiles included, is passed over without being inflated. The size
// is checked against the preparation's limits (MAX_PICTURE_SIDE,
// MAX_PICTURE_PIXELS) before any pixel memory is taken, so a malformed or
// huge file costs at most 4 bytes for each pixel within those limits
// (1 GiB at the largest) and a fixed few hundred KiB, besides the file
// itself, and time in proportion to the file and the pixels. No file I/O
// here.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <new>
#include <span>
#include <utility>

#include "pixfold/prepare.hpp"

namespace pixfold {

// Files larger than the core's MAX_PICTURE_FILE_SIZE are not read.

enum class PngStatus : std::uint8_t {
    ok,
    not_png,            // the file does not start with the PNG signature
    truncated,      // it ends before the picture does
    damaged,        // libpng refused it; `detail` says why
    too_large,      // beyond MAX_PICTURE_SIDE or MAX_PICTURE_PIXELS; `width` and `height` say how large
    out_of_memory,  // the pixels did not fit in memory
};

// What a status means, as the commands' messages say it, before any detail
// of their own; a static text.
constexpr const char* png_status_text(PngStatus status)
{
    switch (status) {
    case PngStatus::ok: return "ok";
    case PngStatus::not_png: return "not a PNG file";
    case PngStatus::truncated: return "truncated PNG file";
    case PngStatus::damaged: return "damaged PNG file";
    case PngStatus::too_large: return "picture too large";
    case PngStatus::out_of_memory: return "not enough memory for its pixels";
    }
    return "unknown status";
}

// Bytes on the heap, taken without exceptions: an allocation that fails
// leaves it empty, for the caller to report.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::size_t size) : data_(new (std::nothrow) std::uint8_t[size]), size_(data_ != nullptr ? size : 0) {}
    ~Bytes() { delete[] data_; }
    Bytes(Bytes&& other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    Bytes& operator=(Bytes&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    [[nodiscard]] bool empty() const { return data_ == nullptr; }
    [[nodiscard]] std::uint8_t* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

struct DecodedPng {
    PngStatus status = PngStatus::damaged;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes pixels;                   // 4 * width * height bytes when ok
    std::array<char, 64> detail{};  // libpng's own words when damaged, NUL-terminated
};

inline pixfold::RgbaPicture rgba_picture(const DecodedPng& png) { return {png.pixels.data(), png.width, png.height}; }

DecodedPng decode_png(std::span<const std::uint8_t> file);

}  // namespace pixfold

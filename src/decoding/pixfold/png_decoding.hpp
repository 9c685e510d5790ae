// PNG decoding by the project's own code, for the page's WebAssembly module
// as for any build: a whole PNG file held in memory becomes 8-bit RGBA pixels
// (pixfold::RgbaPicture's layout) by libpng's rules as pixprep sets libpng up,
// so that the page and pixprep give the same bits for every file:
//
//   - palette, grey and truecolour of every bit depth, interlaced or not;
//     16-bit samples give their high byte, small grey samples their fraction
//     of full scale; no gamma or colour profile is applied;
//   - a palette has 256 entries, black beyond those PLTE gives, and tRNS
//     gives the alpha of the first entries, opaque for the rest; a grey or
//     truecolour tRNS makes its colour transparent, compared at the file's
//     bit depth and, below 16 bits, with the high bits of the chunk's samples
//     cut off, as libpng compares them;
//   - every chunk but IHDR, PLTE, tRNS and IDAT is passed over (only its CRC
//     is read, and a bad CRC in an ancillary chunk is no fault), so text,
//     profiles and animation chunks change nothing: an animated PNG gives its
//     default image;
//   - reading stops after the last row's data and its chunk's CRC: what
//     follows (the end chunk too) is not read;
//   - a file is refused where libpng refuses it, as truncated (it ends before
//     libpng is done reading) or damaged (with libpng's own words for why,
//     chunk name first where libpng puts it), and a picture beyond the
//     preparation's limits as too large, once its header is read.
//
// No heap and no C library: the decoder's state is the object (some 560 KiB:
// a 32 KiB inflate history, two rows of the widest picture at 8 bytes a pixel,
// the code tables), and the caller gives the pixels' memory. Integer only.
// The file is read in place; memory is the file, the pixels and the object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "inflate.hpp"
#include "pixfold/prepare.hpp"

namespace pixfold {

enum class PngDecodeStatus : std::uint8_t {
    ok,
    not_png,    // the file does not start with the PNG signature
    truncated,  // it ends before the picture does
    damaged,    // detail() says why
    too_large,  // beyond MAX_PICTURE_SIDE or MAX_PICTURE_PIXELS; width() and height() say how large
};

// What a status means, as pixprep's messages say it, before any detail (the
// damage, the size); a static text.
constexpr const char* png_decode_status_text(PngDecodeStatus status)
{
    switch (status) {
    case PngDecodeStatus::ok: return "ok";
    case PngDecodeStatus::not_png: return "not a PNG file";
    case PngDecodeStatus::truncated: return "truncated PNG file";
    case PngDecodeStatus::damaged: return "damaged PNG file";
    case PngDecodeStatus::too_large: return "picture too large";
    }
    return "unknown status";
}

class PngDecoder {
public:
    // Reads `file` up to its first image data: the header, palette and
    // transparency. ok means width() x height() is a picture within the
    // limits, whose pixels read_pixels gives. The file must stay in place
    // until read_pixels is done.
    PngDecodeStatus read_header(std::span<const std::uint8_t> file);

    // After read_header gave ok: the picture's pixels into `rgba`, which
    // holds 4 * width() * height() bytes. Returns ok, truncated or damaged;
    // after a refusal the pixels are partly written.
    PngDecodeStatus read_pixels(std::span<std::uint8_t> rgba);

    [[nodiscard]] std::uint32_t width() const { return width_; }
    [[nodiscard]] std::uint32_t height() const { return height_; }
    // After read_header: the file is an animated PNG (an acTL chunk comes
    // before the image data), of which the default image is decoded.
    [[nodiscard]] bool animated() const { return animated_; }
    // Why a file is damaged, NUL-terminated; empty otherwise.
    [[nodiscard]] const char* detail() const { return detail_.data(); }

private:
    static constexpr std::size_t MAX_ROW_BYTES = std::size_t{8} * MAX_PICTURE_SIDE + 1;

    bool read_chunk_header();
    bool take(std::size_t count);
    bool skip(std::size_t count);
    bool finish_chunk();
    bool read_chunk_before_image_data();
    bool read_ihdr();
    bool read_plte();
    bool read_trns();
    bool read_image_piece();
    bool read_image_data(std::uint8_t* output, std::size_t size);
    bool read_row(std::uint32_t pass, std::uint32_t y, std::span<std::uint8_t> rgba);
    void expand(const std::uint8_t* samples, std::uint32_t count, std::uint8_t* pixel, std::size_t step) const;
    bool refuse(PngDecodeStatus status, const char* message, bool naming_chunk);
    bool truncated() { return refuse(PngDecodeStatus::truncated, "", false); }
    bool damaged(const char* message) { return refuse(PngDecodeStatus::damaged, message, false); }
    bool chunk_damaged(const char* message) { return refuse(PngDecodeStatus::damaged, message, true); }

    std::span<const std::uint8_t> file_;
    std::size_t at_ = 0;
    PngDecodeStatus status_ = PngDecodeStatus::ok;
    std::array<char, 64> detail_{};

    // The chunk being read.
    std::uint32_t chunk_name_ = 0;
    std::uint32_t crc_ = 0;
    const std::uint8_t* taken_ = nullptr;  // the bytes take() last gave

    // From IHDR.
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint8_t bit_depth_ = 0;
    std::uint8_t colour_type_ = 0;
    std::uint8_t channels_ = 0;
    bool interlaced_ = false;
    bool have_header_ = false;
    bool have_palette_ = false;
    bool animated_ = false;

    // PLTE and tRNS as libpng keeps them.
    std::array<std::uint8_t, std::size_t{3} * 256> palette_{};
    unsigned palette_size_ = 0;
    bool transparency_given_ = false;  // a tRNS was taken, even if PLTE cancelled it since
    unsigned transparent_count_ = 0;   // palette alphas, or 1 for a transparent colour
    std::array<std::uint8_t, 256> alphas_{};
    std::array<std::uint16_t, 3> transparent_{};

    // Image data: what is left of the chunk, and of the bytes read from it
    // but not yet inflated.
    std::uint32_t image_data_left_ = 0;
    const std::uint8_t* input_ = nullptr;
    std::size_t input_left_ = 0;
    bool stream_started_ = false;
    bool stream_ended_ = false;

    Inflater inflater_;
    std::array<std::uint8_t, MAX_ROW_BYTES> row_{};
    std::array<std::uint8_t, MAX_ROW_BYTES> previous_row_{};
    std::array<std::uint8_t, 1024> spill_{};  // what the stream holds past the last row
};

}  // namespace pixfold

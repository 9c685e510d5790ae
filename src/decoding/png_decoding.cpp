// The reading follows libpng's own order (png_read_info, png_read_row,
// png_read_IDAT_data, png_read_finish_IDAT), because where a file is cut or
// broken, which one is seen first decides between "truncated" and
// "damaged", and between a refusal and a picture: image data is read in
// pieces of at most 8192 bytes, a row at a time, each piece only when the
// inflater has taken all of the last; after the last row the stream is read
// on until it ends or gives no more bytes, and the chunk's CRC is checked.
#include "pixfold/png_decoding.hpp"

#include <algorithm>

#include "png_chunks.hpp"
#include "png_rows.hpp"

// The palette and the alphas are indexed by counts checked against their size.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

constexpr std::size_t SIGNATURE_SIZE = 8;
constexpr std::array<std::uint8_t, SIGNATURE_SIZE> SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t IMAGE_DATA_PIECE = 8192;  // libpng's IDAT_read_size

}  // namespace

bool PngDecoder::refuse(PngDecodeStatus status, const char* message, bool naming_chunk)
{
    status_ = status;
    std::size_t at = 0;
    if (naming_chunk) {
        at = chunk_name_text(chunk_name_, detail_.data());
        detail_[at++] = ':';
        detail_[at++] = ' ';
    }
    while (*message != '\0' && at + 1 < detail_.size()) {
        detail_[at++] = *message++;
    }
    detail_[at] = '\0';
    return false;
}

// Takes `count` bytes of the chunk into the CRC; false when the file ends first.
bool PngDecoder::take(std::size_t count)
{
    if (count > file_.size() - at_) {
        return truncated();
    }
    taken_ = file_.data() + at_;
    crc_ = crc32_update(crc_, taken_, count);
    at_ += count;
    return true;
}

bool PngDecoder::skip(std::size_t count)
{
    return take(count);
}

// The chunk's CRC: a mismatch breaks a critical chunk and is passed over in
// an ancillary one.
bool PngDecoder::finish_chunk()
{
    if (4 > file_.size() - at_) {
        return truncated();
    }
    const std::uint32_t stored = big_endian_32(file_.data() + at_);
    at_ += 4;
    if (stored != crc32_finish(crc_) && is_critical(chunk_name_)) {
        return chunk_damaged("CRC error");
    }
    return true;
}

// The length and name of the next chunk, checked as libpng checks them (its
// length only against 2^31: libpng reads a chunk of any length as far as the
// file goes); leaves the length in image_data_left_.
bool PngDecoder::read_chunk_header()
{
    if (8 > file_.size() - at_) {
        return truncated();
    }
    const std::uint32_t length = big_endian_32(file_.data() + at_);
    if (length > 0x7FFFFFFF) {
        return damaged("PNG unsigned integer out of range");
    }
    chunk_name_ = big_endian_32(file_.data() + at_ + 4);
    crc_ = crc32_update(crc32_start(), file_.data() + at_ + 4, 4);
    at_ += 8;
    if (!is_valid_chunk_name(chunk_name_)) {
        return chunk_damaged("invalid chunk type");
    }
    image_data_left_ = length;
    return true;
}

bool PngDecoder::read_ihdr()
{
    const std::uint32_t length = image_data_left_;
    if (have_header_) {
        return chunk_damaged("out of place");
    }
    if (length != 13) {
        return chunk_damaged("invalid");
    }
    have_header_ = true;
    if (!take(13)) {
        return false;
    }
    const std::uint8_t* data = taken_;
    if (!finish_chunk()) {
        return false;
    }
    width_ = big_endian_32(data);
    height_ = big_endian_32(data + 4);
    if (width_ > 0x7FFFFFFF || height_ > 0x7FFFFFFF) {
        return damaged("PNG unsigned integer out of range");
    }
    bit_depth_ = data[8];
    colour_type_ = data[9];
    interlaced_ = data[12] == 1;
    channels_ = static_cast<std::uint8_t>(colour_type_ == 2 ? 3 : colour_type_ == 4 ? 2 : colour_type_ == 6 ? 4 : 1);
    if (!is_valid_header(width_, height_, bit_depth_, colour_type_, data[10], data[11], data[12])) {
        return damaged("Invalid IHDR data");
    }
    return true;
}

bool PngDecoder::read_plte()
{
    const std::uint32_t length = image_data_left_;
    if (!have_header_) {
        return chunk_damaged("missing IHDR");
    }
    if (have_palette_) {
        return chunk_damaged("duplicate");
    }
    have_palette_ = true;
    if ((colour_type_ & 2) == 0) {
        return skip(length) && finish_chunk();  // a palette in a grey picture is passed over
    }
    if (length > 3 * 256 || length % 3 != 0) {
        if (!skip(length) || !finish_chunk()) {
            return false;
        }
        return colour_type_ == 3 ? chunk_damaged("invalid") : true;
    }
    const unsigned most = colour_type_ == 3 ? 1U << bit_depth_ : 256;
    const unsigned count = std::min(length / 3, most);
    if (!take(std::size_t{3} * count)) {
        return false;
    }
    const std::uint8_t* data = taken_;
    if (!skip(length - std::size_t{3} * count) || !finish_chunk()) {
        return false;
    }
    if (count == 0) {
        return damaged("Invalid palette");
    }
    std::copy(data, data + std::size_t{3} * count, palette_.begin());
    palette_size_ = count;
    // A tRNS before the palette it belongs to is cancelled, as libpng does.
    transparent_count_ = 0;
    return true;
}

bool PngDecoder::read_trns()
{
    const std::uint32_t length = image_data_left_;
    if (!have_header_) {
        return chunk_damaged("missing IHDR");
    }
    const bool wrong_length = colour_type_ == 0 ? length != 2
                              : colour_type_ == 2 ? length != 6
                              : colour_type_ == 3 ? !have_palette_ || length > palette_size_ || length == 0
                                                  : true;
    if (transparency_given_ || wrong_length) {
        return skip(length) && finish_chunk();  // out of place, duplicate or invalid: passed over
    }
    if (!take(length)) {
        return false;
    }
    const std::uint8_t* data = taken_;
    const std::uint32_t crc = crc32_finish(crc_);
    if (4 > file_.size() - at_) {
        return truncated();
    }
    const bool intact = big_endian_32(file_.data() + at_) == crc;
    at_ += 4;
    if (!intact) {
        return true;  // an ancillary chunk with a bad CRC is passed over
    }
    transparency_given_ = true;
    if (colour_type_ == 3) {
        std::copy(data, data + length, alphas_.begin());
        transparent_count_ = length;
    } else {
        for (std::size_t channel = 0; channel < length / 2; ++channel) {
            transparent_[channel] = static_cast<std::uint16_t>(data[2 * channel] << 8 | data[2 * channel + 1]);
        }
        transparent_count_ = 1;
    }
    return true;
}

// The chunk whose header was just read, as png_read_info takes it; false at
// the first IDAT, or where the file is refused.
bool PngDecoder::read_chunk_before_image_data()
{
    const std::uint32_t length = image_data_left_;
    if (chunk_name_ == CHUNK_IDAT) {
        if (!have_header_) {
            return chunk_damaged("Missing IHDR before IDAT");
        }
        if (colour_type_ == 3 && !have_palette_) {
            return chunk_damaged("Missing PLTE before IDAT");
        }
        return false;
    }
    if (chunk_name_ == CHUNK_IHDR) {
        return read_ihdr();
    }
    if (chunk_name_ == CHUNK_IEND) {
        return chunk_damaged("out of place");
    }
    if (chunk_name_ == CHUNK_PLTE) {
        return read_plte();
    }
    if (chunk_name_ == CHUNK_TRNS) {
        return read_trns();
    }
    // Any other chunk is passed over; a critical one cannot be.
    animated_ = animated_ || chunk_name_ == CHUNK_ACTL;
    return skip(length) && finish_chunk() && (!is_critical(chunk_name_) || chunk_damaged("unhandled critical chunk"));
}

PngDecodeStatus PngDecoder::read_header(std::span<const std::uint8_t> file)
{
    file_ = file;
    at_ = SIGNATURE_SIZE;
    status_ = PngDecodeStatus::ok;
    detail_[0] = '\0';
    chunk_name_ = 0;
    width_ = height_ = 0;
    bit_depth_ = colour_type_ = channels_ = 0;
    interlaced_ = have_header_ = have_palette_ = animated_ = false;
    palette_.fill(0);
    palette_size_ = 0;
    transparency_given_ = false;
    transparent_count_ = 0;
    input_ = nullptr;
    input_left_ = 0;
    stream_started_ = false;
    stream_ended_ = false;
    inflater_ = Inflater{};
    bool signed_as_png = file.size() >= SIGNATURE_SIZE;
    for (std::size_t i = 0; signed_as_png && i < SIGNATURE_SIZE; ++i) {
        signed_as_png = file[i] == SIGNATURE[i];
    }
    if (!signed_as_png) {
        status_ = PngDecodeStatus::not_png;
        return status_;
    }
    while (status_ == PngDecodeStatus::ok && read_chunk_header() && read_chunk_before_image_data()) {
    }
    if (status_ != PngDecodeStatus::ok) {
        return status_;
    }
    if (!within_limits(width_, height_)) {
        status_ = PngDecodeStatus::too_large;
    }
    return status_;
}

// The next piece of image data, from the next IDAT chunk where this one is
// done: libpng reads at most 8192 bytes at a time.
bool PngDecoder::read_image_piece()
{
    while (image_data_left_ == 0) {
        if (!finish_chunk() || !read_chunk_header()) {
            return false;
        }
        if (chunk_name_ != CHUNK_IDAT) {
            return damaged("Not enough image data");
        }
    }
    const std::size_t piece = std::min<std::size_t>(IMAGE_DATA_PIECE, image_data_left_);
    if (!take(piece)) {
        return false;
    }
    input_ = taken_;
    input_left_ = piece;
    image_data_left_ -= static_cast<std::uint32_t>(piece);
    return true;
}

// Fills `size` bytes of `output` from the image data, or with no output,
// after the last row, reads the stream on as libpng does to find its end:
// a fault found then is no refusal, but running out of chunks is.
bool PngDecoder::read_image_data(std::uint8_t* output, std::size_t size)
{
    std::size_t spilled = 0;
    do {
        if (input_left_ == 0 && !read_image_piece()) {
            return false;
        }
        // libpng looks at the stream's window size itself before zlib does.
        if (!stream_started_) {
            stream_started_ = true;
            if ((input_[0] >> 4) > 7) {
                return output == nullptr || chunk_damaged("invalid window size (libpng)");
            }
        }
        const std::span<std::uint8_t> into = output != nullptr ? std::span<std::uint8_t>(output, size) : spill_;
        const Inflater::Step step = inflater_.inflate({input_, input_left_}, into);
        input_ += step.consumed;
        input_left_ -= step.consumed;
        if (output != nullptr) {
            output += step.produced;
            size -= step.produced;
        } else {
            spilled += step.produced;
        }
        if (step.result == Inflater::Result::stream_end) {
            stream_ended_ = true;
            break;
        }
        if (step.result == Inflater::Result::failed) {
            return output == nullptr || chunk_damaged(inflater_.message());
        }
    } while (output != nullptr ? size > 0 : spilled > 0);
    if (output != nullptr && size > 0) {
        return damaged("Not enough image data");
    }
    return true;
}

bool PngDecoder::read_row(std::uint32_t pass, std::uint32_t y, std::span<std::uint8_t> rgba)
{
    const Pass& p = interlaced_ ? ADAM7[pass] : WHOLE;
    const std::uint32_t count = pass_width(p, width_);
    const std::size_t bytes = row_bytes(std::uint32_t{channels_} * bit_depth_, count);
    row_[0] = 255;
    if (!read_image_data(row_.data(), bytes + 1)) {
        return false;
    }
    if (row_[0] > 4) {
        return damaged("bad adaptive filter value");
    }
    const unsigned pixel_bytes = (std::uint32_t{channels_} * bit_depth_ + 7) / 8;
    unfilter(row_[0], row_.data() + 1, previous_row_.data() + 1, bytes, pixel_bytes);
    std::copy(row_.begin(), row_.begin() + static_cast<std::ptrdiff_t>(bytes + 1), previous_row_.begin());
    std::uint8_t* pixel = rgba.data() + 4 * (static_cast<std::size_t>(width_) * y + p.x_start);
    expand(row_.data() + 1, count, pixel, 4 * std::size_t{p.x_step});
    return true;
}

void PngDecoder::expand(const std::uint8_t* samples, std::uint32_t count, std::uint8_t* pixel, std::size_t step) const
{
    const SampleRules rules{colour_type_, bit_depth_, palette_.data(), alphas_.data(), transparent_count_,
                            transparent_.data()};
    expand_pixels(rules, samples, count, pixel, step);
}

PngDecodeStatus PngDecoder::read_pixels(std::span<std::uint8_t> rgba)
{
    const std::size_t full_row = row_bytes(std::uint32_t{channels_} * bit_depth_, width_) + 1;
    const std::uint32_t passes = interlaced_ ? 7 : 1;
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        std::fill(previous_row_.begin(), previous_row_.begin() + static_cast<std::ptrdiff_t>(full_row), 0);
        const Pass& p = interlaced_ ? ADAM7[pass] : WHOLE;
        if (pass_width(p, width_) == 0) {
            continue;
        }
        for (std::uint32_t y = p.y_start; y < height_; y += p.y_step) {
            if (!read_row(pass, y, rgba)) {
                return status_;
            }
        }
    }
    // libpng's png_read_finish_IDAT.
    if (!stream_ended_ && !read_image_data(nullptr, 0)) {
        return status_;
    }
    if (skip(image_data_left_)) {
        finish_chunk();
    }
    return status_;
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

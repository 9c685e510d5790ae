/*
 * Makes PNG files as strings in memory, by two separate paths. write_png packs the test's samples
 * into rows and drives libpng through header, palette or transparency, rows and end, with a
 * callback gathering the output. The other path joins chunks by hand, with zlib giving only the
 * checksum, so a header can claim a size that its image data does not fill.
 */
#include "png_writer.hpp"

#include <cstdio>
#include <cstdlib>

#include <png.h>
#include <zlib.h>

namespace {

void append(png_structp png, png_bytep data, png_size_t size)
{
    // The I/O pointer is the string whose address write_png registered; libpng delivers the file
    // in many pieces, so each is added at the end.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// The string needs no flushing, but a null callback would select libpng's default flush, which
// takes the I/O pointer for a FILE*.
void no_flush(png_structp) {}

int channels(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

// Packs a row of samples as the PNG stores them: big-endian 16-bit samples,
// or several small samples to a byte, the first in the highest bits.
std::vector<png_byte> packed_row(const std::uint16_t* samples, std::size_t count, int bit_depth)
{
    std::vector<png_byte> row;
    if (bit_depth == 16) {
        for (std::size_t i = 0; i < count; ++i) {
            row.push_back(static_cast<png_byte>(samples[i] >> 8));
            row.push_back(static_cast<png_byte>(samples[i] & 0xFF));
        }
        return row;
    }
    const int per_byte = 8 / bit_depth;
    // Rounds up to whole bytes: 10 samples of 1 bit take (10 + 7) / 8 = 2. The zero fill matters,
    // as samples are ORed in below.
    row.assign((count + static_cast<std::size_t>(per_byte) - 1) / static_cast<std::size_t>(per_byte), 0);
    for (std::size_t i = 0; i < count; ++i) {
        // At depth 2 the second sample gets shift 8 - 2 * 2 = 4, so a 3 becomes 0x30. A sample of
        // 2^bit_depth or more would spill into its neighbour's bits.
        const int shift = 8 - bit_depth * (1 + static_cast<int>(i % static_cast<std::size_t>(per_byte)));
        row[i / static_cast<std::size_t>(per_byte)] |= static_cast<png_byte>(samples[i] << shift);
    }
    return row;
}

}  // namespace

// A failure here is the test's own mistake: libpng's default error handler
// then ends the test program with its message.
std::string write_png(const PngLayout& layout, const PngContent& content)
{
    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        std::fputs("write_png: libpng could not start\n", stderr);
        std::abort();
    }
    png_set_write_fn(png, &file, append, no_flush);
    png_set_IHDR(png, info, content.width, content.height, layout.bit_depth, layout.colour_type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (const PaletteEntry& entry : content.palette) {
        colours.push_back({entry.red, entry.green, entry.blue});
        alphas.push_back(entry.alpha);
    }
    if (layout.colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    } else if (!content.transparent.empty()) {
        png_color_16 colour{};
        // Libpng reads gray for a grey picture and the other three for truecolour, so setting gray
        // in both cases is harmless.
        colour.gray = content.transparent[0];
        if (content.transparent.size() == 3) {
            colour.red = content.transparent[0];
            colour.green = content.transparent[1];
            colour.blue = content.transparent[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // Writes the chunks that precede the image data, so palette and transparency must be set by
    // now.
    png_write_info(png, info);
    const std::size_t row_samples = content.width * static_cast<std::size_t>(channels(layout.colour_type));
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> row_pointers;
    for (std::size_t y = 0; y < content.height; ++y) {
        // Row y starts at y * row_samples, so samples must hold height * row_samples values.
        rows.push_back(packed_row(content.samples.data() + y * row_samples, row_samples, layout.bit_depth));
    }
    for (auto& row : rows) {
        row_pointers.push_back(row.data());
    }
    // An interlaced picture is written in several passes over the same rows, so all must stay
    // alive until this returns.
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

namespace {

std::string big_endian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

}  // namespace

std::string png_chunk(const std::string& type, const std::string& data)
{
    const std::string typed = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    // The length counts the data alone: 13 for the IHDR below, 0 for IEND.
    return big_endian(static_cast<std::uint32_t>(data.size())) + typed + big_endian(crc);
}

std::string png_claiming_size(std::uint32_t width, std::uint32_t height)
{
    const std::string header = big_endian(width) + big_endian(height) + std::string{8, 0, 0, 0, 0};
    // A zlib stream of no bytes.
    const std::string empty_stream("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    // The result is 65 bytes long whatever size is claimed, and neither side is checked.
    return PNG_SIGNATURE + png_chunk("IHDR", header) + png_chunk("IDAT", empty_stream) + png_chunk("IEND", "");
}

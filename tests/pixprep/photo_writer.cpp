/*
 * Encodes a picture that exists only as a colour function into a JPEG or PNG file. Both writers
 * ask the function for one row of pixels, hand it to the encoder, then fill the same buffer again.
 * libjpeg writes its file itself through a stdio destination, while the PNG is put together here
 * from length-prefixed chunks around zlib's output.
 */
#include "photo_writer.hpp"

#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace {

std::string big_endian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

void put_chunk(std::FILE* file, const std::string& type, const std::string& data)
{
    // The checksum covers the type and the data but not the length, so these two are joined first.
    const std::string typed = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    const std::string chunk = big_endian(static_cast<std::uint32_t>(data.size())) + typed +
                              big_endian(static_cast<std::uint32_t>(crc));
    (void)std::fwrite(chunk.data(), 1, chunk.size(), file);
}

}  // namespace

bool write_photo_jpeg(const std::string& path, std::uint32_t width, std::uint32_t height, const ColourOf& colour,
                      bool progressive, int quality)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    // A progressive file is coded in several scans, so libjpeg keeps the whole picture's
    // coefficients until it finishes; only a baseline file is coded as its rows arrive.
    if (progressive) {
        jpeg_simple_progression(&jpeg);
    }
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<JSAMPLE> row(3 * std::size_t{width});
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            row[3 * std::size_t{x}] = c[0];
            row[3 * std::size_t{x} + 1] = c[1];
            row[3 * std::size_t{x} + 2] = c[2];
        }
        JSAMPROW rows[] = {row.data()};
        (void)jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return std::fclose(file) == 0;
}

bool write_photo_png(const std::string& path, std::uint32_t width, std::uint32_t height, const ColourOf& colour)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    (void)std::fputs("\x89PNG\r\n\x1a\n", file);
    put_chunk(file, "IHDR", big_endian(width) + big_endian(height) + std::string{8, 2, 0, 0, 0});
    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK) {
        (void)std::fclose(file);
        return false;
    }
    // Samples start at index 1, so the leading 0 stays in place and marks each row as unfiltered.
    std::vector<Bytef> row(3 * std::size_t{width} + 1, 0);  // the filter byte, then the samples
    std::vector<Bytef> out(std::size_t{1} << 20);
    // One pass more than there are rows: at y == height no input is given, and Z_FINISH makes zlib
    // write out what it still holds.
    for (std::uint32_t y = 0; y <= height; ++y) {
        if (y < height) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const Colour c = colour(x, y);
                for (std::size_t i = 0; i < 3; ++i) {
                    row[1 + 3 * std::size_t{x} + i] = c[i];
                }
            }
        }
        stream.next_in = row.data();
        stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            (void)deflate(&stream, flush);
            // zlib often buffers a row without giving output, and no empty chunk is written then.
            // A completely filled buffer may mean that more is waiting, so the loop asks again.
            if (stream.avail_out != out.size()) {
                put_chunk(file, "IDAT",
                          std::string(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out));
            }
        } while (stream.avail_out == 0);
    }
    (void)deflateEnd(&stream);
    put_chunk(file, "IEND", "");
    return std::fclose(file) == 0;
}

/*
 * Builds a whole PNG in memory as one string. The samples are checked against the dimensions, laid
 * out as rows with a filter byte each, wrapped in a zlib stream and emitted as chunks between the
 * signature and IEND. The helpers append to the caller's string, so call order is byte order in
 * the file.
 */
#include "png_file.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>

namespace {

std::uint32_t crc32(const std::string& bytes)
{
    // Built on the first call only; each entry is a byte value taken through eight bit steps, so
    // the loop below needs one lookup a byte.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::string& bytes)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : bytes) {
        // Without the cast, a byte such as 0xFF could be added as -1 where char is signed.
        a = (a + static_cast<unsigned char>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put_big_endian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void put_chunk(std::string& out, const char* type, const std::string& data)
{
    put_big_endian(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data, while the length above counts the data alone.
    const std::string typed = type + data;
    out += typed;
    put_big_endian(out, crc32(typed));
}

// A zlib stream of stored blocks: each at most 65535 bytes, the last marked final.
std::string stored_zlib(const std::string& raw)
{
    constexpr std::size_t LARGEST_BLOCK = 65535;
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // Testing at the end gives empty input its one final block. 590016 bytes make nine full blocks
    // and a last one of 201.
    do {
        const std::size_t size = std::min(LARGEST_BLOCK, raw.size() - at);
        const bool last = at + size == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        const auto length = static_cast<std::uint16_t>(size);
        // ~ works on a promoted int, so the cast cuts it back to 16 bits: 5 gives 0xFFFA. Both
        // fields go low byte first, unlike the PNG integers.
        const auto inverse = static_cast<std::uint16_t>(~length);
        for (const std::uint16_t field : {length, inverse}) {
            out += static_cast<char>(field & 0xFF);
            out += static_cast<char>(field >> 8);
        }
        out.append(raw, at, size);
        at += size;
    } while (at < raw.size());
    put_big_endian(out, adler32(raw));
    return out;
}

}  // namespace

std::string png_file(std::uint32_t width, std::uint32_t height, PngColour colour,
                     const std::vector<unsigned char>& samples)
{
    const std::size_t channels = colour == PngColour::grey ? 1 : colour == PngColour::rgb ? 3 : 4;
    const std::size_t row_size = channels * width;
    // Keeps the row copies below from reading past the end of samples.
    if (samples.size() != row_size * height) {
        throw std::invalid_argument("png_file: samples do not fill the picture");
    }
    std::string raw;
    for (std::size_t y = 0; y < height; ++y) {
        raw += '\0';  // filter type None
        raw.append(samples.begin() + static_cast<std::ptrdiff_t>(y * row_size),
                   samples.begin() + static_cast<std::ptrdiff_t>((y + 1) * row_size));
    }
    std::string header;
    put_big_endian(header, width);
    put_big_endian(header, height);
    header += static_cast<char>(8);  // bits per sample
    header += static_cast<char>(colour);
    header.append(3, '\0');  // deflate, adaptive filtering, no interlace

    std::string out = "\x89PNG\r\n\x1a\n";
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", stored_zlib(raw));
    put_chunk(out, "IEND", "");
    return out;
}

// The pieces of a PNG file's chunk structure the decoder checks, each as
// libpng checks it: names, CRCs and the header's values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pixfold {

constexpr std::uint32_t chunk_type(std::string_view name)
{
    return std::uint32_t{static_cast<unsigned char>(name[0])} << 24 |
           std::uint32_t{static_cast<unsigned char>(name[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(name[2])} << 8 | static_cast<unsigned char>(name[3]);
}

inline constexpr std::uint32_t CHUNK_IHDR = chunk_type("IHDR");
inline constexpr std::uint32_t CHUNK_PLTE = chunk_type("PLTE");
inline constexpr std::uint32_t CHUNK_TRNS = chunk_type("tRNS");
inline constexpr std::uint32_t CHUNK_IDAT = chunk_type("IDAT");
inline constexpr std::uint32_t CHUNK_IEND = chunk_type("IEND");
inline constexpr std::uint32_t CHUNK_ACTL = chunk_type("acTL");  // an animated PNG's

inline std::uint32_t big_endian_32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The CRC-32 of PNG chunks: start, run over the bytes, finish.
inline constexpr std::uint32_t crc32_start() { return 0xFFFFFFFF; }
std::uint32_t crc32_update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);
inline constexpr std::uint32_t crc32_finish(std::uint32_t crc) { return crc ^ 0xFFFFFFFF; }

// Each of the four bytes a letter.
bool is_valid_chunk_name(std::uint32_t name);
// Its first letter a capital: a chunk a decoder must understand.
inline constexpr bool is_critical(std::uint32_t name) { return (name & 0x20000000) == 0; }

// The name as libpng writes it in a message, a byte that is no letter as
// [XX] in hexadecimal, into `text` (room for 16); returns its length.
std::size_t chunk_name_text(std::uint32_t name, char* text);

// The header's values as libpng takes them (width and height already known
// to be below 2^31).
bool is_valid_header(std::uint32_t width, std::uint32_t height, unsigned bit_depth, unsigned colour_type,
                     unsigned compression, unsigned filter, unsigned interlace);

}  // namespace pixfold

// PNG files of every colour type, bit depth and interlace for the decoding
// tests, written by libpng's own writer from samples the test lays out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngLayout {
    int colour_type;  // PNG_COLOR_TYPE_*
    int bit_depth;    // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced;  // Adam7
};

struct PaletteEntry {
    std::uint8_t red, green, blue, alpha;
};

struct PngContent {
    std::uint32_t width;
    std::uint32_t height;
    // One value per sample, rows top down, each pixel as many samples as the
    // colour type has channels (a palette index for a palette picture), each
    // below 2^bit_depth.
    std::vector<std::uint16_t> samples;
    std::vector<PaletteEntry> palette;  // for a palette picture; an alpha below 255 goes into tRNS
    // For grey and truecolour: the one colour (1 or 3 samples) that tRNS
    // makes transparent, or none.
    std::vector<std::uint16_t> transparent;
};

std::string write_png(const PngLayout& layout, const PngContent& content);

// Hand-made pieces of files, for broken ones.
inline const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// Length, type, data and the CRC of type and data.
std::string png_chunk(const std::string& type, const std::string& data);

// An 8-bit grey header claiming `width` x `height`, a little image data and
// the end: enough for a decoder to learn the size and start on the pixels.
std::string png_claiming_size(std::uint32_t width, std::uint32_t height);

// A PNG writer just large enough for the test pictures: 8-bit grey, RGB or
// RGBA, no interlace, pixel data in stored (uncompressed) deflate blocks, so
// the pictures depend on no image library, least of all the tools under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PngColour : std::uint8_t { grey = 0, rgb = 2, rgba = 6 };

// `samples` holds the rows top down, each pixel 1, 3 or 4 bytes as `colour` says.
std::string png_file(std::uint32_t width, std::uint32_t height, PngColour colour,
                     const std::vector<unsigned char>& samples);

// Photo-sized test pictures written a row at a time, so that a test of a
// 32-megapixel picture holds one row of it: JPEG by libjpeg's encoder, PNG
// (8-bit RGB, unfiltered) by zlib. Each pixel is `colour(x, y)`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

using Colour = std::array<std::uint8_t, 3>;
using ColourOf = std::function<Colour(std::uint32_t x, std::uint32_t y)>;

// Written to the file at `path`; false where it could not be.
bool write_photo_jpeg(const std::string& path, std::uint32_t width, std::uint32_t height, const ColourOf& colour,
                      bool progressive = false, int quality = 90);
bool write_photo_png(const std::string& path, std::uint32_t width, std::uint32_t height, const ColourOf& colour);

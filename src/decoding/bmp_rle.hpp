// The run-length compression of 8- and 4-bit BMP files (RLE8 and RLE4), for
// the BMP reader: the whole picture of palette indices, as the runs, literal
// runs, line ends and moves lay it out from the bottom row up. A pixel no run
// reaches stays undrawn, which a browser shows transparent.
#pragma once

#include <cstdint>
#include <span>

#include "png_picture.hpp"

namespace pixfold {

struct RlePicture {
    Bytes indices;  // width * height, rows from the top
    Bytes drawn;    // 1 where a run drew the pixel, 0 where none did
};

enum class RleStatus : std::uint8_t { ok, truncated, out_of_memory };

// Decodes `data` (the pixel data, to the end of the file) for a picture of
// width x height (within the limits) at `depth` 4 or 8. Runs past the end of
// a row are cut at it, and moves past the picture end it, as browsers have
// it; data that ends before the end-of-picture mark is truncated.
RleStatus decode_bmp_rle(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                         std::uint32_t depth, RlePicture& picture);

}  // namespace pixfold

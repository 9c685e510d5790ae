// The reader of each format, for read_picture (picture_reading.hpp), which
// has told the format by its signature. Each reads `input` from its start
// and sets the result's status, size and detail; the format is set already.
#pragma once

#include <cstring>

#include "picture_reading.hpp"

namespace pixfold {

void read_png_rows(PictureInput& input, FrameSink& sink, PictureResult& result);
void read_jpeg(PictureInput& input, FrameSink& sink, PictureResult& result);
void read_gif(PictureInput& input, FrameSink& sink, PictureResult& result);
void read_webp(PictureInput& input, FrameSink& sink, PictureResult& result);
void read_bmp(PictureInput& input, FrameSink& sink, PictureResult& result);

// Whether width x height is beyond the preparation's limits.
bool beyond_picture_limits(std::uint64_t width, std::uint64_t height);

// Gives the sink its next row, or passes over it where it is not used.
inline void give_row(FrameSink& sink, const std::uint8_t* row)
{
    if (sink.wants_row()) {
        sink.take_row(row);
    } else {
        sink.skip_row();
    }
}

// Sets `result` damaged, with `text` as its detail.
void set_damaged(PictureResult& result, const char* text);

}  // namespace pixfold

// Any picture file pixprep reads, told by its signature and decoded by the
// reader of its format, a row at a time into a FrameSink: PNG (libpng),
// JPEG (libjpeg), GIF (giflib, every frame of an animation), WebP (libwebp)
// and BMP (this project's own reader). Each library is optional; a format
// whose library the build lacks is told by its signature all the same and
// refused as not_built. The size is checked against the preparation's
// limits (MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS) before any pixel memory is
// taken. No I/O but reading the input given.
//
// Memory besides the sink's: a PNG or baseline JPEG costs its decoder's rows
// and state alone, never the whole picture; an interlaced PNG costs 4 bytes a
// pixel, a progressive JPEG libjpeg's whole-picture coefficients (at most 6
// bytes a pixel); a GIF costs its canvas, 4 bytes a pixel (8 where a frame
// asks for the canvas to be restored after it); a WebP or a BMP its whole
// file, and a WebP 4 bytes a pixel.
#pragma once

#include <array>
#include <cstdint>

#include "picture_input.hpp"

namespace pixfold {

// Where a reader puts the frames it decodes, one after another: a still
// picture is one frame, an animation one for each of its pictures, each the
// whole canvas as it shows at that point.
class FrameSink {
public:
    FrameSink() = default;
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;
    FrameSink(FrameSink&&) = delete;
    FrameSink& operator=(FrameSink&&) = delete;
    virtual ~FrameSink() = default;

    // A frame of width x height, already within the limits, begins; false
    // refuses it (no more frames are taken), and the reader stops.
    virtual bool start_frame(std::uint32_t width, std::uint32_t height) = 0;
    // Whether the next row is used; a reader may then pass it to skip_row
    // without making its pixels.
    [[nodiscard]] virtual bool wants_row() const = 0;
    // The next row from the top, `width` RGBA pixels (RgbaPicture's layout).
    virtual void take_row(const std::uint8_t* row) = 0;
    virtual void skip_row() = 0;
    // Every row of the frame has been given.
    virtual void end_frame() = 0;
};

enum class PictureFormat : std::uint8_t { unknown, png, jpeg, gif, webp, bmp };

// The format's name in messages: "PNG", "JPEG", "GIF", "WebP", "BMP".
const char* format_name(PictureFormat format);

enum class PictureStatus : std::uint8_t {
    ok,
    unknown_format,  // no signature of a format read here
    not_built,       // the format's library was not found when this was built
    truncated,       // the file ends before the picture does
    damaged,         // the decoder refused it; `detail` says why
    too_large,       // beyond the limits; `width` and `height` say how large
    file_too_large,  // more than MAX_PICTURE_FILE_SIZE bytes: known from the input's size before it is
                     // read, or found by a reader that takes the whole file
    out_of_memory,   // the decoder's memory did not fit
    cannot_read,     // reading the stream failed; errno says why
    refused,         // the sink refused a frame
};

struct PictureResult {
    PictureStatus status = PictureStatus::ok;
    PictureFormat format = PictureFormat::unknown;
    std::uint32_t width = 0;        // where the size was read
    std::uint32_t height = 0;
    std::array<char, 80> detail{};  // the decoder's words when damaged, NUL-terminated
};

// Reads `input` from where it stands, through the reader its signature names;
// an input known to be over the file limit is refused unread.
PictureResult read_picture(PictureInput& input, FrameSink& sink);

}  // namespace pixfold

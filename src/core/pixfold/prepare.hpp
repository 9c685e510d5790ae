// Picture preparation: any picture, as 8-bit RGBA pixels, becomes the
// 256 x 64 picture of lit pixels a frame shows. No I/O and no heap: the
// working state is a fixed 256 x 64 grey picture, so the cost does not grow
// with anything but the number of input pixels read. Integer arithmetic only,
// so every build, native or WebAssembly, gives the same bits.
//
// It runs in two stages, so a front end that changes only the tone settings
// (threshold, dithering, invert, rotation by a half turn, mirror, flip)
// redoes only the second, cheap one:
//
//   RgbaPicture --resample_picture(fit, paper, anchor, quarter turn)--> GreyPicture
//               --light_picture(tone)--> LitPicture
//
// prepare_picture does both. Its GreyPicture lives on the stack (32 KB, some
// 45 KB in all); a front end with a small stack, or one that keeps the grey
// picture between tone changes, calls the stages with its own.
//
// Every result is exact and the same on every build: the same picture and
// options give the same pixels, bit for bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"

namespace pixfold {

// Pixels row by row from the top, each row left to right, 4 bytes a pixel:
// red, green, blue, alpha (0 transparent, 255 opaque), not premultiplied;
// `pixels` holds 4 * width * height bytes. The layout of a browser's
// ImageData and of most decoders' RGBA output.
struct RgbaPicture {
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
};

// Largest picture taken: each side at most MAX_PICTURE_SIDE pixels, and
// at most MAX_PICTURE_PIXELS pixels in all.
inline constexpr std::uint32_t MAX_PICTURE_SIDE = 32768;
inline constexpr std::uint64_t MAX_PICTURE_PIXELS = std::uint64_t{1} << 28;

// Whether a picture of width x height pixels is within those limits; a side
// of 0 is, and is the caller's to refuse.
constexpr bool within_limits(std::uint64_t width, std::uint64_t height)
{
    return width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE && width * height <= MAX_PICTURE_PIXELS;
}

// The largest picture file a front end reads, of any format: 4 bytes for
// each of the most pixels taken, 1 GiB, more than any PNG within the limits
// needs.
inline constexpr std::uint64_t MAX_PICTURE_FILE_SIZE = 4 * MAX_PICTURE_PIXELS;

// How the picture's shape is made 256 x 64. Sizes are rounded half up to
// whole pixels; the paper or the cut is shared as the anchor says
// (PrepareOptions), rounded down: centred by default, where an odd number of
// pixels leaves the extra one on the right or at the bottom. The frame here is
// the canvas the rotation places the picture on.
enum class Fit : std::uint8_t {
    stretch,  // each side scaled on its own to fill the frame
    fit,      // scaled whole to fit inside, at the anchor; the rest is paper
    fill,     // scaled to cover the frame, at the anchor; what stands out is cut off
};

// How far the picture is turned clockwise before it is placed. A quarter
// turn places it on a portrait canvas, 64 pixels wide and 256 high, which is
// then turned onto the frame pixel for pixel, so a portrait picture fills a
// display mounted on its side.
enum class Rotation : std::uint8_t {
    degrees_0,
    degrees_90,
    degrees_180,
    degrees_270,
};

constexpr bool quarter_turn(Rotation rotation)
{
    return rotation == Rotation::degrees_90 || rotation == Rotation::degrees_270;
}

// The paper the picture is laid on: what shows through its transparent
// parts, and around it where Fit leaves room.
enum class Paper : std::uint8_t {
    white,
    black,  // for a light drawing on transparency, lit with invert
};

// The error diffusions run serpentine (even rows left to right, odd rows
// right to left), pass each share of an error truncated toward zero, and drop
// what would leave the frame; Floyd–Steinberg gives the remainder of the
// truncations to the pixel ahead, so it loses none.
enum class Dithering : std::uint8_t {
    none,             // lit where the grey is darker than the threshold
    floyd_steinberg,  // error diffusion to 4 neighbours: 7/16 ahead, 3/16, 5/16, 1/16 below
    atkinson,         // error diffusion of 1/8 each to 6 neighbours: 2 ahead, 3 below, 1 two rows down
    bayer,            // ordered, the 8 x 8 Bayer matrix laid from the frame's top left
};

// The settings of the second stage.
//
// Without dithering a pixel is lit where its grey is below the threshold:
// 0 lights nothing, 255 everything but white.
//
// A dithering method takes the threshold as its mid point: it sees the grey
// through a tone curve that takes the threshold to mid grey (128) and keeps
// black at 0 and white at 255, straight on either side, so a flat grey equal
// to the threshold comes out half lit, darker greys more and lighter ones
// less, while black stays solid and paper stays clean (at threshold 128 the
// curve changes nothing). Threshold 0 lights nothing here too; at 255 only
// white stays unlit, and greys just below it come out about half lit.
struct ToneOptions {
    std::uint8_t threshold = 128;  // 0..255: without dithering, lit where grey < threshold
    Dithering dithering = Dithering::none;
    bool invert = false;      // every pixel the opposite of what it would be
    bool rotate_180 = false;  // for a display mounted upside down: half a turn more
    bool mirror = false;      // after the rotation, left and right swapped (a display seen in a mirror)
    bool flip = false;        // after the rotation, top and bottom swapped
    Rotation rotation = Rotation::degrees_0;  // before the rotation by rotate_180; a quarter turn is of the first stage
};

// Whether the second stage turns the picture by half a turn: rotate_180
// adds half a turn to the rotation, whose quarter turn, if any, the first
// stage has made.
constexpr bool half_turn(const ToneOptions& tone)
{
    const bool rotation_half = tone.rotation == Rotation::degrees_180 || tone.rotation == Rotation::degrees_270;
    return rotation_half != tone.rotate_180;
}

struct PrepareOptions {
    Fit fit = Fit::stretch;
    ToneOptions tone;
    Paper paper = Paper::white;  // of the first stage, with fit
    // Where Fit and Fill set the picture, as CSS's object-position does: in
    // percent of the room left or cut along each side, 0 at the left or top,
    // 50 centred, 100 at the right or bottom (above 100, as 100). Of the
    // first stage, with fit.
    std::uint8_t anchor_x = 50;
    std::uint8_t anchor_y = 50;
};

// The picture on its paper, grey, scaled to 256 x 64: level (x, y) is the
// grey at that pixel in 1/256 steps, 0 black to 255 * 256 white, rounded
// down, so that level < 256 * t exactly where the true grey is below t.
struct GreyPicture {
    static constexpr std::uint16_t WHITE = 255 * 256;
    // Row by row from the top, each row left to right; open to front ends
    // that keep or pass the whole picture.
    std::array<std::uint16_t, IMAGE_WIDTH * IMAGE_HEIGHT> levels{};  // NOLINT(misc-non-private-member-variables-in-classes)

    // Unchecked, as an array index is.
    [[nodiscard]] constexpr std::uint16_t level(std::size_t x, std::size_t y) const
    {
        return levels[IMAGE_WIDTH * y + x];  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
    }
};

enum class PrepareStatus : std::uint8_t {
    ok,
    empty_picture,      // a side is 0, or there are no pixels
    picture_too_large,  // beyond MAX_PICTURE_SIDE or MAX_PICTURE_PIXELS
};

// What a status means, as a message says it: "ok", "empty picture",
// "picture too large"; a static text.
constexpr const char* prepare_status_text(PrepareStatus status)
{
    switch (status) {
    case PrepareStatus::ok: return "ok";
    case PrepareStatus::empty_picture: return "empty picture";
    case PrepareStatus::picture_too_large: return "picture too large";
    }
    return "unknown status";
}

// First stage: transparent parts become the paper, white or black (each
// channel laid over the paper by its alpha), and so does the room Fit
// leaves around the picture; colour becomes grey by luma of the stored values
// (Rec. 601: 0.299 R + 0.587 G + 0.114 B), and the picture is scaled to
// 256 x 64 as `fit` and the anchor say, or for a rotation by a quarter turn
// (90 or 270 degrees) to the portrait canvas, 64 x 256, which is then turned
// a quarter clockwise onto the 256 x 64 levels, each level moved whole (the
// rest of a turn of 270 is the second stage's). Each axis is scaled on its
// own (picture_placement.hpp): where it shrinks (or keeps
// its size), an output pixel is the average of the area it covers, partly
// covered picture pixels weighed by the part; where it enlarges, bilinear
// between the two nearest picture pixel centres, held at the edges. Each
// level is that exact average rounded down once. The cost is one pass over
// the picture pixels the fit uses, each read once.
// A side of 0 or no pixels gives empty_picture, a picture beyond the limits
// picture_too_large, without reading any pixel; `grey` is left as it was
// unless the status is ok. A decoder that makes the rows one at a time gives
// them to a RowResampler (pixfold/row_resampler.hpp) instead, for the same
// levels without the whole picture. Of `options`, only fit, paper, the
// anchor and whether tone.rotation is a quarter turn are used.
PrepareStatus resample_picture(const RgbaPicture& picture, const PrepareOptions& options, GreyPicture& grey);

// Second stage: rotation by a half turn (for 180 and 270 degrees, and for
// rotate_180, so the two together turn a whole turn), then mirror and flip (the picture as a display
// mounted that way shows it, so dithering runs in the display's own order),
// then the tone settings, then inversion. Cannot fail. The second form writes every pixel of `lit`.
LitPicture light_picture(const GreyPicture& grey, const ToneOptions& tone);
void light_picture(const GreyPicture& grey, const ToneOptions& tone, LitPicture& lit);

// Both stages. `lit` is left as it was unless the status is ok.
PrepareStatus prepare_picture(const RgbaPicture& picture, const PrepareOptions& options, LitPicture& lit);

}  // namespace pixfold

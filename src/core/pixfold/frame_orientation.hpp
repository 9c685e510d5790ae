// Exact operations on a finished frame, in the display image's layout
// (layout.hpp): the second stage's turn, mirror, flip and inversion
// (pixfold/prepare.hpp) for a frame that is not prepared from a picture, such
// as pixfold's BMP or a .lcd file. Each moves or inverts whole pixels, so no
// pixel is made or lost. No I/O and no heap.
#pragma once

#include "pixfold/layout.hpp"
#include "pixfold/prepare.hpp"

namespace pixfold {

// Left and right swapped: pixel (x, y) goes to (255 - x, y).
void mirror_frame(DisplayImage& frame);

// Top and bottom swapped: pixel (x, y) goes to (x, 63 - y).
void flip_frame(DisplayImage& frame);

// Turned by half a turn: pixel (x, y) goes to (255 - x, 63 - y).
void rotate_frame_180(DisplayImage& frame);

// Every pixel the opposite of what it was.
void invert_frame(DisplayImage& frame);

// What the tone settings' turn, mirror, flip and invert do to a picture, done
// to the frame, in the same order; their threshold and dithering have
// nothing to act on and are not used. A rotation of 180 degrees and
// rotate_180 each turn it half a turn. A quarter turn (90 or 270 degrees)
// cannot be exact, as a 256 x 64 frame turned is 64 x 256: false, and the
// frame is left as it was, for the front end to refuse, naming the picture.
[[nodiscard]] bool orient_frame(DisplayImage& frame, const ToneOptions& tone);

}  // namespace pixfold

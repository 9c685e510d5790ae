// The rules every reading of a PNG file through libpng follows, so that the
// whole-file decoding (png_picture.hpp) and the reading a row at a time
// (picture_readers.hpp) give the same pixels and refuse the same files.
#pragma once

#include <png.h>

namespace pixfold {

// Before png_read_info: only the format's own bounds on the size (the
// caller checks the core's limits, with a message that gives the size), and
// every chunk but IHDR, PLTE, tRNS and IDAT passed over unread.
void take_only_the_pixels(png_structp png);

// After png_read_info: every colour type and depth as 8-bit RGBA of the
// stored values. Returns the number of passes, 1 for a picture that is not
// interlaced.
int ask_for_rgba(png_structp png);

}  // namespace pixfold

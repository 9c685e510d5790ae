// Both conversions as functions of their input. The output buffer is filled
// with other bytes first, so a byte the conversion leaves unwritten shows.
#pragma once

#include "pixfold/convert.hpp"

namespace pixfold {

inline DisplayImage fold(const SourceBlock& source)
{
    DisplayImage display;
    display.fill(0x5A);
    convert_to_pages(source, display);
    return display;
}

inline SourceBlock unfold(const DisplayImage& display)
{
    SourceBlock bitmap;
    bitmap.fill(0x5A);
    convert_to_bitmap(display, bitmap);
    return bitmap;
}

}  // namespace pixfold

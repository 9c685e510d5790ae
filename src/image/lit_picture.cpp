/*
 * Converts between lit pixels and the display's bytes, where a byte is a strip of eight pixels,
 * the top one in bit 0. Both directions place a strip through display_byte_offset, so picture_of
 * undoes frame_of.
 */
#include "pixfold/lit_picture.hpp"

namespace pixfold {

DisplayImage frame_of(const LitPicture& picture)
{
    DisplayImage frame{};
    for (std::size_t page = 0; page < PAGE_COUNT; ++page) {
        for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
            unsigned strip = 0;
            for (std::size_t row = 0; row < CELL_SIZE; ++row) {
                strip |= (picture.lit(x, CELL_SIZE * page + row) ? 1U : 0U) << row;
            }
            frame[display_byte_offset(page, x)] = static_cast<unsigned char>(strip);
        }
    }
    return frame;
}

LitPicture picture_of(const DisplayImage& frame)
{
    LitPicture picture;
    for (std::size_t y = 0; y < IMAGE_HEIGHT; ++y) {
        for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
            // Row 19 is in page 19 / 8 = 2, at bit 19 % 8 = 3.
            picture.set_lit(x, y, ((frame[display_byte_offset(y / CELL_SIZE, x)] >> (y % CELL_SIZE)) & 1U) != 0);
        }
    }
    return picture;
}

}  // namespace pixfold

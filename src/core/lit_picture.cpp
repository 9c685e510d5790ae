/*
 * Packs a lit picture into display bytes, one for each column of a page, the page's top row in bit
 * 0 and its bottom row in bit 7.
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

}  // namespace pixfold

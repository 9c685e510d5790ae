#include <algorithm>

#include "pixfold/bit_matrix.hpp"
#include "pixfold/bitmap_header.hpp"
#include "pixfold/convert.hpp"

namespace pixfold {

// convert_to_pages run backwards on each 8 x 8 cell: the column byte of pixel
// x = 8c + 7 - k goes into byte k of a bit matrix, so after transposing, byte
// r is the row byte of row r, its leftmost pixel in bit 7.
void convert_to_bitmap(const DisplayImage& display_image, SourceBlock& bitmap)
{
    std::copy(BITMAP_HEADER.begin(), BITMAP_HEADER.end(), bitmap.begin());
    for (std::size_t page = 0; page < PAGE_COUNT; ++page) {
        for (std::size_t column = 0; column < ROW_STRIDE; ++column) {
            std::uint64_t columns = 0;
            for (std::size_t j = 0; j < CELL_SIZE; ++j) {
                columns |= std::uint64_t{display_image[display_byte_offset(page, CELL_SIZE * column + j)]}
                           << (8 * (CELL_SIZE - 1 - j));
            }
            const std::uint64_t rows = ~transpose_bits(columns);  // a lit pixel has palette index 0
            for (std::size_t r = 0; r < CELL_SIZE; ++r) {
                bitmap[source_byte_offset(CELL_SIZE * page + r, column)] = static_cast<unsigned char>(rows >> (8 * r));
            }
        }
    }
}

}  // namespace pixfold

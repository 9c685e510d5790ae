#include "pixfold/bit_matrix.hpp"
#include "pixfold/convert.hpp"

namespace pixfold {

// The picture is cut into 8 x 8 pixel cells: 8 row bytes in, 8 column bytes
// out. With row r of a cell as byte r of a bit matrix, bit k of a row byte is
// pixel x = 8c + 7 - k (the leftmost pixel is bit 7), so after transposing,
// byte k is the column byte of that pixel, with row r in bit r.
void convert_to_pages(const SourceBlock& source_block, DisplayImage& display_image)
{
    for (std::size_t page = 0; page < PAGE_COUNT; ++page) {
        for (std::size_t column = 0; column < ROW_STRIDE; ++column) {
            std::uint64_t rows = 0;
            for (std::size_t r = 0; r < CELL_SIZE; ++r) {
                rows |= std::uint64_t{source_block[source_byte_offset(CELL_SIZE * page + r, column)]} << (8 * r);
            }
            const std::uint64_t columns = ~transpose_bits(rows);  // a lit pixel has palette index 0
            for (std::size_t j = 0; j < CELL_SIZE; ++j) {
                display_image[display_byte_offset(page, CELL_SIZE * column + j)] =
                    static_cast<unsigned char>(columns >> (8 * (CELL_SIZE - 1 - j)));
            }
        }
    }
}

}  // namespace pixfold

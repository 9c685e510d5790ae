#include "image.hpp"

#include "extract_bits.hpp"

// The picture is cut into 8 x 8 pixel cells: 8 row bytes in, 8 column bytes
// out. Bit k of a row byte (bit 7 leftmost) becomes a whole column byte, and
// row r of the cell becomes bit r of every column byte.
//
//   row byte   bit 7 ... bit 0          column byte for x = 8c + 7 - k
//   r = 0      a0  ...  h0               bit 0 = row 0's bit k
//   ...                          --->    ...
//   r = 7      a7  ...  h7               bit 7 = row 7's bit k
void convert_to_pages(const SourceBlock& source_block, DisplayImage& display_image)
{
    constexpr std::size_t CELL_SIZE = 8;

    for (std::size_t page = 0; page < PAGE_COUNT; ++page) {
        for (std::size_t column = 0; column < ROW_STRIDE; ++column) {
            std::array<unsigned char, CELL_SIZE> cell_rows{};
            for (std::size_t r = 0; r < CELL_SIZE; ++r) {
                const std::size_t y = CELL_SIZE * page + r;
                // Rows are stored bottom-up.
                cell_rows[r] = source_block[PIXEL_DATA_OFFSET + ROW_STRIDE * (IMAGE_HEIGHT - 1 - y) + column];
            }
            for (unsigned k = 0; k < CELL_SIZE; ++k) {
                unsigned strip = 0;
                for (unsigned r = 0; r < CELL_SIZE; ++r) {
                    strip |= static_cast<unsigned>(extract_bits(cell_rows[r], k, 1)) << r;
                }
                const std::size_t x = CELL_SIZE * column + CELL_SIZE - 1 - k;
                display_image[PAGE_SIZE * page + x] = static_cast<unsigned char>(~strip);
            }
        }
    }
}

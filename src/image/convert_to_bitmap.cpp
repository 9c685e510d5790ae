#include <algorithm>

#include "bitmap_header.hpp"
#include "extract_bits.hpp"
#include "image.hpp"

// The transposition of convert_to_pages run backwards on each 8 x 8 cell:
// bit r of the column byte for x = 8c + j becomes bit 7 - j of row r's byte.
void convert_to_bitmap(const DisplayImage& display_image, SourceBlock& bitmap)
{
    constexpr std::size_t CELL_SIZE = 8;

    std::copy(BITMAP_HEADER.begin(), BITMAP_HEADER.end(), bitmap.begin());
    for (std::size_t page = 0; page < PAGE_COUNT; ++page) {
        for (std::size_t column = 0; column < ROW_STRIDE; ++column) {
            const auto cell_columns = display_image.begin() + static_cast<std::ptrdiff_t>(PAGE_SIZE * page + CELL_SIZE * column);
            for (unsigned r = 0; r < CELL_SIZE; ++r) {
                unsigned row_byte = 0;
                for (unsigned j = 0; j < CELL_SIZE; ++j) {
                    row_byte |= static_cast<unsigned>(extract_bits(cell_columns[j], r, 1)) << (CELL_SIZE - 1 - j);
                }
                const std::size_t y = CELL_SIZE * page + r;
                // Rows are stored bottom-up.
                bitmap[PIXEL_DATA_OFFSET + ROW_STRIDE * (IMAGE_HEIGHT - 1 - y) + column] =
                    static_cast<unsigned char>(~row_byte);
            }
        }
    }
}

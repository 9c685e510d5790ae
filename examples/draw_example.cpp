// draw_example out.bmp
//
// Writes the bundled example picture: the word PIXFOLD in large letters inside
// a frame, as a 256 x 64 1-bit BMP with black as palette index 0.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "bitmap_header.hpp"
#include "layout.hpp"

namespace {

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;
constexpr int SCALE = 4;
constexpr int ADVANCE = (GLYPH_WIDTH + 1) * SCALE;

// One glyph is 7 rows of 5 columns; '#' is ink.
struct Glyph {
    std::array<const char*, GLYPH_HEIGHT> rows;
};

constexpr std::array<Glyph, 7> WORD{{
    {{"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},  // P
    {{"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},  // I
    {{"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},  // X
    {{"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},  // F
    {{".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},  // O
    {{"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},  // L
    {{"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},  // D
}};

using Picture = std::array<std::array<bool, IMAGE_WIDTH>, IMAGE_HEIGHT>;  // [y][x], true is black

void draw_frame(Picture& picture, int inset)
{
    const int right = static_cast<int>(IMAGE_WIDTH) - 1 - inset;
    const int bottom = static_cast<int>(IMAGE_HEIGHT) - 1 - inset;
    for (int x = inset; x <= right; ++x) {
        picture[static_cast<std::size_t>(inset)][static_cast<std::size_t>(x)] = true;
        picture[static_cast<std::size_t>(bottom)][static_cast<std::size_t>(x)] = true;
    }
    for (int y = inset; y <= bottom; ++y) {
        picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(inset)] = true;
        picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(right)] = true;
    }
}

void draw_word(Picture& picture)
{
    const int width = static_cast<int>(WORD.size()) * ADVANCE - SCALE;
    const int left = (static_cast<int>(IMAGE_WIDTH) - width) / 2;
    const int top = (static_cast<int>(IMAGE_HEIGHT) - GLYPH_HEIGHT * SCALE) / 2;
    for (std::size_t g = 0; g < WORD.size(); ++g) {
        for (int y = 0; y < GLYPH_HEIGHT * SCALE; ++y) {
            for (int x = 0; x < GLYPH_WIDTH * SCALE; ++x) {
                if (WORD[g].rows[static_cast<std::size_t>(y / SCALE)][x / SCALE] == '#') {
                    const int px = left + static_cast<int>(g) * ADVANCE + x;
                    picture[static_cast<std::size_t>(top + y)][static_cast<std::size_t>(px)] = true;
                }
            }
        }
    }
}

SourceBlock encode(const Picture& picture)
{
    SourceBlock file{};
    for (std::size_t i = 0; i < BITMAP_HEADER.size(); ++i) {
        file[i] = BITMAP_HEADER[i];
    }
    for (std::size_t y = 0; y < IMAGE_HEIGHT; ++y) {
        const std::size_t row = PIXEL_DATA_OFFSET + ROW_STRIDE * (IMAGE_HEIGHT - 1 - y);
        for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
            if (!picture[y][x]) {  // white is palette index 1
                file[row + x / 8] = static_cast<unsigned char>(file[row + x / 8] | (0x80u >> (x % 8)));
            }
        }
    }
    return file;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: draw_example out.bmp\n", stderr);
        return EXIT_FAILURE;
    }
    Picture picture{};
    draw_frame(picture, 2);
    draw_word(picture);
    const SourceBlock file = encode(picture);

    std::FILE* output = std::fopen(argv[1], "wb");
    if (output == nullptr) {
        std::perror(argv[1]);
        return EXIT_FAILURE;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), output) == file.size();
    if (std::fclose(output) != 0 || !written) {
        std::perror(argv[1]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

// draw_example out.bmp
//
// Writes the bundled example picture: the word PIXFOLD in large letters inside
// a frame, as a 256 x 64 1-bit BMP with black as palette index 0.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "command_line.hpp"
#include "file_io.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/lit_picture.hpp"
#include "platform.hpp"

namespace pixfold {
namespace {

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;
constexpr int SCALE = 4;
// One blank column follows each glyph, so letters start (5 + 1) * 4 = 24 pixels apart.
constexpr int ADVANCE = (GLYPH_WIDTH + 1) * SCALE;

// One glyph is 7 rows of 5 columns; '#' is ink.
struct Glyph {
    std::array<const char*, GLYPH_HEIGHT> rows;
};

// draw_word indexes these strings unchecked, so each row needs its full five characters.
constexpr std::array<Glyph, 7> WORD{{
    {{"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},  // P
    {{"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},  // I
    {{"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},  // X
    {{"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},  // F
    {{".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},  // O
    {{"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},  // L
    {{"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},  // D
}};

// Lit pixels show black in the bitmap.
void light(pixfold::LitPicture& picture, int x, int y)
{
    // A negative coordinate would turn into a huge index in these casts, so callers must pass
    // positions inside the picture.
    picture.set_lit(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
}

void draw_frame(pixfold::LitPicture& picture, int inset)
{
    // The last column and row are included: an inset of 2 on 256 x 64 puts the edges at x = 2 and
    // 253, y = 2 and 61.
    const int right = static_cast<int>(pixfold::IMAGE_WIDTH) - 1 - inset;
    const int bottom = static_cast<int>(pixfold::IMAGE_HEIGHT) - 1 - inset;
    for (int x = inset; x <= right; ++x) {
        light(picture, x, inset);
        light(picture, x, bottom);
    }
    for (int y = inset; y <= bottom; ++y) {
        light(picture, inset, y);
        light(picture, right, y);
    }
}

void draw_word(pixfold::LitPicture& picture)
{
    // The gap after the last letter is taken off so that the ink itself is centred: 7 * 24 - 4 =
    // 164 wide, which gives left = 46 and top = 18.
    const int width = static_cast<int>(WORD.size()) * ADVANCE - SCALE;
    const int left = (static_cast<int>(pixfold::IMAGE_WIDTH) - width) / 2;
    const int top = (static_cast<int>(pixfold::IMAGE_HEIGHT) - GLYPH_HEIGHT * SCALE) / 2;
    for (std::size_t g = 0; g < WORD.size(); ++g) {
        for (int y = 0; y < GLYPH_HEIGHT * SCALE; ++y) {
            for (int x = 0; x < GLYPH_WIDTH * SCALE; ++x) {
                // Dividing by SCALE maps each 4 x 4 block of pixels to one glyph cell, so x = 8 to
                // 11 all read column 2.
                if (WORD[g].rows[static_cast<std::size_t>(y / SCALE)][x / SCALE] == '#') {
                    light(picture, left + static_cast<int>(g) * ADVANCE + x, top + y);
                }
            }
        }
    }
}

}  // namespace
}  // namespace pixfold

int COMMAND_ENTRY_POINT(int argc, pixfold::NativeChar* argv[])
{
    using namespace pixfold;
    // Comes first because the usage message below already writes to stderr.
    if (!prepare_standard_streams()) {
        return EXIT_FAILURE;
    }
    if (argc != 2) {
        std::fputs("usage: draw_example out.bmp\n", stderr);
        return EXIT_FAILURE;
    }
    pixfold::LitPicture picture;
    // The frame's edges lie well outside the word, which spans x = 46 to 209 and y = 18 to 45, so
    // the two drawings never touch.
    draw_frame(picture, 2);
    draw_word(picture);
    pixfold::SourceBlock file{};
    pixfold::convert_to_bitmap(pixfold::frame_of(picture), file);
    // Any status but done becomes the exit code through report_failure.
    if (const FileStatus written = write_file(argv[1], file); written != FileStatus::done) {
        return report_failure(written);
    }
    return EXIT_SUCCESS;
}

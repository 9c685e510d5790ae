#include "libpng_rules.hpp"

#include <array>
#include <cstddef>

namespace pixfold {

namespace {

// The ancillary chunks libpng knows, those of later versions and of the
// animated PNG patch included, each name and a NUL, as libpng lists them.
// libpng's own list (the call with -1 below) names those of the version it
// is; this one makes the rule the same whichever version runs.
constexpr std::size_t IGNORED_CHUNK_COUNT = 24;
constexpr std::array<png_byte, 5 * IGNORED_CHUNK_COUNT> IGNORED_CHUNKS = {
    'a', 'c', 'T', 'L', 0, 'b', 'K', 'G', 'D', 0, 'c', 'H', 'R', 'M', 0, 'c', 'I', 'C', 'P', 0,
    'c', 'L', 'L', 'I', 0, 'e', 'X', 'I', 'f', 0, 'f', 'c', 'T', 'L', 0, 'f', 'd', 'A', 'T', 0,
    'g', 'A', 'M', 'A', 0, 'h', 'I', 'S', 'T', 0, 'i', 'C', 'C', 'P', 0, 'i', 'T', 'X', 't', 0,
    'm', 'D', 'C', 'V', 0, 'o', 'F', 'F', 's', 0, 'p', 'C', 'A', 'L', 0, 'p', 'H', 'Y', 's', 0,
    's', 'B', 'I', 'T', 0, 's', 'C', 'A', 'L', 0, 's', 'P', 'L', 'T', 0, 's', 'R', 'G', 'B', 0,
    's', 'T', 'E', 'R', 0, 't', 'E', 'X', 't', 0, 't', 'I', 'M', 'E', 0, 'z', 'T', 'X', 't', 0,
};

}  // namespace

void take_only_the_pixels(png_structp png)
{
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // The pixels need IHDR, PLTE, tRNS and IDAT alone; every other chunk,
    // known to libpng or not, is passed over unread: its bytes only run
    // through the CRC, so no text, profile or other chunk, however large or
    // compressed, takes memory, and none takes time beyond its own length.
    // A bad CRC in one of them is only a warning, as in any ancillary chunk;
    // a critical chunk libpng does not know refuses the file.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, IGNORED_CHUNKS.data(),
                                static_cast<int>(IGNORED_CHUNK_COUNT));
}

int ask_for_rgba(png_structp png)
{
    // Palette entries and small grey samples expanded, the tRNS chunk made
    // alpha, 16-bit samples cut to their high byte as browsers do, grey made
    // RGB, opaque alpha added where there is none. No gamma or colour profile
    // is applied.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    return png_set_interlace_handling(png);
}

}  // namespace pixfold

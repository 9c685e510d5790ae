#include "png_picture.hpp"

#include <array>
#include <csetjmp>
#include <cstring>
#include <utility>

#include <png.h>

namespace pixfold {

// libpng reports an error by longjmp back to the setjmp of the function that
// called it. read_png below is that function: everything it owns lives in a
// plain struct outside it (no object with a destructor in its frame, no local
// changed after setjmp and read after the jump), so a jump skips nothing.
//
// libpng's simplified API would hide the jump, but the libpng of Debian 12
// and of other current distributions decodes interlaced 16-bit pictures
// wrongly through it (libpng issue 853), and it treats 16-bit samples as
// linear light; the transforms below give the stored values in every case.

namespace {

struct Reading {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
    png_structp png;
    png_infop info;
    PngStatus status;
    std::uint32_t width;
    std::uint32_t height;
    Bytes pixels;
    std::array<char, 64> message;
};

Reading* reading_of(png_structp png) { return static_cast<Reading*>(png_get_error_ptr(png)); }

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    Reading* reading = reading_of(png);
    std::strncpy(reading->message.data(), message, reading->message.size() - 1);
    reading->message.back() = '\0';
    png_longjmp(png, 1);
}

// Warnings are about what libpng could mend or leave out (a bad CRC in an
// ancillary chunk, say): nothing to tell.
void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void read_from_memory(png_structp png, png_bytep into, png_size_t size)
{
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    if (size > reading->size - reading->offset) {
        reading->status = PngStatus::truncated;
        png_error(png, "the file ends before the picture does");
    }
    std::memcpy(into, reading->data + reading->offset, size);
    reading->offset += size;
}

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

bool beyond_limits(std::uint32_t width, std::uint32_t height)
{
    return width > pixfold::MAX_PICTURE_SIDE || height > pixfold::MAX_PICTURE_SIDE ||
           std::uint64_t{width} * height > pixfold::MAX_PICTURE_PIXELS;
}

// Fills reading->pixels, or sets reading->status and returns false.
bool read_png(Reading* reading)
{
    png_structp png = reading->png;
    png_infop info = reading->info;
    // NOLINTNEXTLINE(cert-err52-cpp): libpng reports its errors only by longjmp
    if (setjmp(png_jmpbuf(png)) != 0) {
        if (reading->status == PngStatus::ok) {
            reading->status = PngStatus::damaged;
        }
        return false;
    }
    png_set_read_fn(png, reading, read_from_memory);
    // Only the format's own bounds on the size: the limits are checked below,
    // with a message that gives the size.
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
    png_read_info(png, info);
    reading->width = png_get_image_width(png, info);
    reading->height = png_get_image_height(png, info);
    if (beyond_limits(reading->width, reading->height)) {
        reading->status = PngStatus::too_large;
        return false;
    }

    // Any colour type and depth to 8-bit RGBA of the stored values: palette
    // entries and small grey samples expanded, the tRNS chunk made alpha,
    // 16-bit samples cut to their high byte as browsers do, grey made RGB,
    // opaque alpha added where there is none. No gamma or colour profile is
    // applied.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = 4 * std::size_t{reading->width};
    if (png_get_rowbytes(png, info) != stride) {
        png_error(png, "unexpected row size after the transforms");
    }
    reading->pixels = Bytes(stride * reading->height);
    if (reading->pixels.empty()) {
        reading->status = PngStatus::out_of_memory;
        return false;
    }
    // Each pass of an interlaced picture sets its own pixels in the rows.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < reading->height; ++y) {
            png_read_row(png, reading->pixels.data() + stride * y, nullptr);
        }
    }
    // What follows the pixels (text, the end chunk) is not needed, and a
    // picture whose end chunk is missing shows all the same.
    return true;
}

}  // namespace

DecodedPng decode_png(std::span<const std::uint8_t> file)
{
    constexpr std::size_t SIGNATURE_SIZE = 8;
    DecodedPng result;
    if (file.size() < SIGNATURE_SIZE || png_sig_cmp(file.data(), 0, SIGNATURE_SIZE) != 0) {
        result.status = PngStatus::not_png;
        return result;
    }
    Reading reading{};
    reading.data = file.data();
    reading.size = file.size();
    reading.status = PngStatus::ok;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, on_error, on_warning);
    reading.info = reading.png != nullptr ? png_create_info_struct(reading.png) : nullptr;
    if (reading.info == nullptr) {
        png_destroy_read_struct(&reading.png, nullptr, nullptr);
        result.status = PngStatus::out_of_memory;
        return result;
    }
    const bool read = read_png(&reading);
    png_destroy_read_struct(&reading.png, &reading.info, nullptr);
    result.status = read ? PngStatus::ok : reading.status;
    result.width = reading.width;
    result.height = reading.height;
    result.detail = reading.message;
    if (read) {
        result.pixels = std::move(reading.pixels);
    }
    return result;
}

}  // namespace pixfold

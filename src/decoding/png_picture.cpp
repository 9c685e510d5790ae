#include "png_picture.hpp"

#include <array>
#include <csetjmp>
#include <cstring>
#include <utility>

#include <png.h>

#include "libpng_rules.hpp"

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

bool beyond_limits(std::uint32_t width, std::uint32_t height)
{
    return !pixfold::within_limits(width, height);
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
    // The limits are checked below, with a message that gives the size.
    take_only_the_pixels(png);
    png_read_info(png, info);
    reading->width = png_get_image_width(png, info);
    reading->height = png_get_image_height(png, info);
    if (beyond_limits(reading->width, reading->height)) {
        reading->status = PngStatus::too_large;
        return false;
    }

    // Any colour type and depth to 8-bit RGBA of the stored values.
    const int passes = ask_for_rgba(png);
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

// A PNG file through libpng a row at a time, set up as decode_png sets it
// up (png_picture.cpp), so the pixels are the same: every colour type and
// depth to 8-bit RGBA of the stored values, only IHDR, PLTE, tRNS and IDAT
// read. A picture that is not interlaced goes to the sink row by row as it
// is inflated; an interlaced one is put together whole first, as its passes
// each set their own pixels in every row.
//
// libpng reports an error by longjmp back to the setjmp of read_rows, which
// owns nothing with a destructor: its state lives in a plain struct outside.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "libpng_rules.hpp"
#include "picture_readers.hpp"

namespace pixfold {

namespace {

struct Reading {
    PictureInput* input;
    FrameSink* sink;
    PictureResult* result;
    png_structp png;
    png_infop info;
    Bytes pixels;  // one row, or the whole picture when interlaced
};

Reading* reading_of(png_structp png) { return static_cast<Reading*>(png_get_error_ptr(png)); }

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    Reading* reading = reading_of(png);
    if (reading->result->status == PictureStatus::ok) {
        set_damaged(*reading->result, message);
    }
    png_longjmp(png, 1);
}

// Warnings are about what libpng could mend or leave out: nothing to tell.
void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void read_from_input(png_structp png, png_bytep into, png_size_t size)
{
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    if (reading->input->read(into, size) != size) {
        reading->result->status = PictureStatus::truncated;
        png_error(png, "the file ends before the picture does");
    }
}

// Gives the rows to the sink; false with the result's status set otherwise.
bool read_rows(Reading* reading)
{
    png_structp png = reading->png;
    png_infop info = reading->info;
    PictureResult& result = *reading->result;
    FrameSink& sink = *reading->sink;
    // NOLINTNEXTLINE(cert-err52-cpp): libpng reports its errors only by longjmp
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, reading, read_from_input);
    take_only_the_pixels(png);
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    if (beyond_picture_limits(result.width, result.height)) {
        result.status = PictureStatus::too_large;
        return false;
    }
    const int passes = ask_for_rgba(png);
    png_read_update_info(png, info);
    const std::size_t stride = 4 * std::size_t{result.width};
    if (png_get_rowbytes(png, info) != stride) {
        png_error(png, "unexpected row size after the transforms");
    }
    const bool interlaced = passes > 1;
    reading->pixels = Bytes(interlaced ? stride * result.height : stride);
    if (reading->pixels.empty()) {
        result.status = PictureStatus::out_of_memory;
        return false;
    }
    if (!sink.start_frame(result.width, result.height)) {
        result.status = PictureStatus::refused;
        return false;
    }
    std::uint8_t* const pixels = reading->pixels.data();
    if (interlaced) {
        for (int pass = 0; pass < passes; ++pass) {
            for (std::uint32_t y = 0; y < result.height; ++y) {
                png_read_row(png, pixels + stride * y, nullptr);
            }
        }
        for (std::uint32_t y = 0; y < result.height; ++y) {
            give_row(sink, pixels + stride * y);
        }
    } else {
        // Every row is inflated, those the fit does not use too, so that a
        // file is refused wherever decode_png and the page refuse it.
        for (std::uint32_t y = 0; y < result.height; ++y) {
            png_read_row(png, pixels, nullptr);
            give_row(sink, pixels);
        }
    }
    sink.end_frame();
    return true;
}

}  // namespace

void read_png_rows(PictureInput& input, FrameSink& sink, PictureResult& result)
{
    Reading reading{&input, &sink, &result, nullptr, nullptr, Bytes()};
    result.status = PictureStatus::ok;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, on_error, on_warning);
    reading.info = reading.png != nullptr ? png_create_info_struct(reading.png) : nullptr;
    if (reading.info == nullptr) {
        png_destroy_read_struct(&reading.png, nullptr, nullptr);
        result.status = PictureStatus::out_of_memory;
        return;
    }
    (void)read_rows(&reading);
    png_destroy_read_struct(&reading.png, &reading.info, nullptr);
}

}  // namespace pixfold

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
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, IGNORED_CHUNKS.data(),
                                static_cast<int>(IGNORED_CHUNK_COUNT));
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    if (beyond_picture_limits(result.width, result.height)) {
        result.status = PictureStatus::too_large;
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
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

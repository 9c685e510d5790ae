// JPEG files through libjpeg (libjpeg-turbo), a row at a time: baseline and
// progressive, grey, YCbCr, RGB and CMYK (taken as Adobe's inverted CMYK, as
// browsers take it), with libjpeg's default, exact integer decoding, so every
// build gives the same pixels. A file that ends before its last row is
// refused as truncated; libjpeg's warnings about mended data are not.
//
// libjpeg reports an error through error_exit, which here jumps back to the
// setjmp of read_rows; its state lives in a plain struct outside that frame.
// A file whose end of image marker is missing, its data whole, is taken.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "picture_readers.hpp"

namespace pixfold {

namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 14;

struct Reading {
    jpeg_decompress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    std::jmp_buf jump;
    PictureInput* input;
    PictureResult* result;
    bool ended;      // the file ended before libjpeg was done with it
    bool cut_short;  // and libjpeg needed data past that end
    std::array<std::uint8_t, BUFFER_SIZE> buffer;
    Bytes row;
};

Reading* reading_of(j_common_ptr jpeg) { return static_cast<Reading*>(jpeg->client_data); }

[[noreturn]] void on_error(j_common_ptr jpeg)
{
    Reading* reading = reading_of(jpeg);
    if (reading->ended) {
        reading->result->status = PictureStatus::truncated;
    }
    if (reading->result->status == PictureStatus::ok) {
        std::array<char, JMSG_LENGTH_MAX> message{};
        jpeg->err->format_message(jpeg, message.data());
        set_damaged(*reading->result, message.data());
    }
    // NOLINTNEXTLINE(cert-err52-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay): how libjpeg's errors end
    std::longjmp(reading->jump, 1);
}

// libjpeg's warnings are about data it mended, as browsers mend it, but for
// the one that says the data ran out at a marker: past the end of the file,
// the picture is cut short.
void on_message(j_common_ptr jpeg, int level)
{
    Reading* reading = reading_of(jpeg);
    if (level < 0 && reading->ended && jpeg->err->msg_code == JWRN_HIT_MARKER) {
        reading->cut_short = true;
    }
}

void init_source(j_decompress_ptr /*jpeg*/) {}

boolean fill_input_buffer(j_decompress_ptr jpeg)
{
    auto* reading = static_cast<Reading*>(jpeg->client_data);
    std::size_t got = reading->input->read(reading->buffer.data(), reading->buffer.size());
    if (got == 0) {
        // An end of image marker, so libjpeg ends cleanly; the rows it could
        // not decode make the file truncated.
        reading->ended = true;
        reading->buffer[0] = 0xFF;
        reading->buffer[1] = JPEG_EOI;
        got = 2;
    }
    reading->source.next_input_byte = reading->buffer.data();
    reading->source.bytes_in_buffer = got;
    return TRUE;
}

void skip_input_data(j_decompress_ptr jpeg, long count)
{
    jpeg_source_mgr& source = *jpeg->src;
    while (count > 0) {
        if (source.bytes_in_buffer == 0) {
            (void)fill_input_buffer(jpeg);
        }
        const auto step = static_cast<std::size_t>(count) < source.bytes_in_buffer ? static_cast<std::size_t>(count)
                                                                                    : source.bytes_in_buffer;
        source.next_input_byte += step;
        source.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

void term_source(j_decompress_ptr /*jpeg*/) {}

// Adobe's CMYK, stored inverted: each channel is the ink's complement, so the
// colour is the channel times the black channel.
void cmyk_to_rgba(std::uint8_t* row, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, row += 4) {
        const unsigned k = row[3];
        for (std::size_t c = 0; c < 3; ++c) {
            row[c] = static_cast<std::uint8_t>((row[c] * k + 127) / 255);
        }
        row[3] = 255;
    }
}

bool read_rows(Reading* reading, FrameSink& sink)
{
    PictureResult& result = *reading->result;
    jpeg_decompress_struct& jpeg = reading->jpeg;
    // NOLINTNEXTLINE(cert-err52-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay): see on_error
    if (setjmp(reading->jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&jpeg);
    jpeg.src = &reading->source;
    (void)jpeg_read_header(&jpeg, TRUE);
    result.width = jpeg.image_width;
    result.height = jpeg.image_height;
    if (beyond_picture_limits(result.width, result.height)) {
        result.status = PictureStatus::too_large;
        return false;
    }
    const bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    reading->row = Bytes(4 * std::size_t{result.width});
    if (reading->row.empty()) {
        result.status = PictureStatus::out_of_memory;
        return false;
    }
    (void)jpeg_start_decompress(&jpeg);
    if (reading->cut_short) {  // a progressive file is read whole here
        result.status = PictureStatus::truncated;
        return false;
    }
    if (jpeg.output_width != result.width || jpeg.output_components != 4) {
        set_damaged(result, "unexpected output size");
        return false;
    }
    if (!sink.start_frame(result.width, result.height)) {
        result.status = PictureStatus::refused;
        return false;
    }
    JSAMPROW row = reading->row.data();
    while (jpeg.output_scanline < jpeg.output_height) {
        if (jpeg_read_scanlines(&jpeg, &row, 1) != 1 || reading->cut_short) {
            result.status = PictureStatus::truncated;
            return false;
        }
        if (cmyk) {
            cmyk_to_rgba(row, result.width);
        }
        give_row(sink, row);
    }
    sink.end_frame();
    return true;
}

}  // namespace

void read_jpeg(PictureInput& input, FrameSink& sink, PictureResult& result)
{
    // Some 17 KiB: the buffer and libjpeg's state, which stay where libjpeg
    // was given them until it is destroyed.
    Reading reading{};
    result.status = PictureStatus::ok;
    reading.input = &input;
    reading.result = &result;
    reading.jpeg.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = on_error;
    reading.errors.emit_message = on_message;
    reading.jpeg.client_data = &reading;
    reading.source.init_source = init_source;
    reading.source.fill_input_buffer = fill_input_buffer;
    reading.source.skip_input_data = skip_input_data;
    reading.source.resync_to_restart = jpeg_resync_to_restart;
    reading.source.term_source = term_source;
    (void)read_rows(&reading, sink);
    jpeg_destroy_decompress(&reading.jpeg);
}

}  // namespace pixfold

// pixprep [options] picture output.bmp|output.lcd
//
// Turns a PNG, JPEG, GIF, WebP or BMP picture of any size (every frame of an
// animated GIF) into the frame of a 256 x 64 page-addressed
// monochrome LCD, or into the 1-bit BMP that pixfold reads, with the library's
// picture preparation and its settings. The output is opened only after the
// picture has been read and prepared, so a picture that cannot be read leaves
// the output path untouched and both paths may name the same file.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <png.h>

#include "file_io.hpp"
#include "native_text.hpp"
#include "pixprep_options.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"
#include "platform.hpp"
#include "picture_reading.hpp"
#include "prepared_frames.hpp"

namespace pixfold {
namespace {

// Exit statuses, as the manual page lists them.
enum Status : int {
    written = 0,
    cannot_read = 1,   // the picture's file cannot be opened or read, its pixels do not fit in memory, or
                       // the standard streams cannot be made safe
    usage = 2,         // the command line is wrong
    not_taken = 3,     // the file is not a picture pixprep reads, within the limits
    cannot_write = 4,  // the output cannot be written
};

constexpr const char* HELP = "\
Usage: pixprep [OPTION]... PICTURE OUTPUT\n\
Prepare a PNG, JPEG, GIF, WebP or BMP picture of any size for a 256 x 64\n\
monochrome LCD: write its 2048-byte frame (OUTPUT ending in .lcd; one frame\n\
after another for an animated GIF) or the 1-bit BMP that pixfold reads\n\
(OUTPUT ending in .bmp). A PICTURE or OUTPUT of - is standard input or output.\n\
\n\
  -t, --threshold=N     lit where the grey is below N, 0 to 255 (default 128)\n\
  -d, --dither=METHOD   none (default), floyd-steinberg, atkinson or bayer\n\
      --fit=MODE        stretch (default), fit (whole, on white paper) or\n\
                        fill (cropped to cover the frame)\n\
  -i, --invert          light the pixels that would be dark, and the reverse\n\
      --rotate-180      turn the picture upside down\n\
      --format=KIND     write bmp or lcd, whatever OUTPUT's name says\n\
  -h, --help            show this help and exit\n\
      --version         show the version and exit\n\
\n\
Exit status: 0 written, 1 the picture cannot be read, 2 wrong usage,\n\
3 not a picture pixprep takes, 4 the output cannot be written.\n\
See pixprep(1) for the limits and the details.\n";

void put(const char* text) { (void)std::fputs(text, stderr); }

void put(std::uint64_t number)
{
    std::array<char, 24> digits{};
    auto* const end = std::to_chars(digits.data(), digits.data() + digits.size() - 1, number).ptr;
    *end = '\0';
    put(digits.data());
}

// pixprep: <path>: <cause...>, one line on standard error.
void complain(const NativeChar* path, const char* cause, const char* detail = "")
{
    put("pixprep: ");
    put_native(path, stderr);
    put(": ");
    put(cause);
    put(detail);
    put("\n");
}

bool is_standard_stream(const NativeChar* path) { return path[0] == '-' && path[1] == '\0'; }

// Reads the picture (standard input for `-`) into `frames`, or complains and
// gives the status to end with.
Status read_frames(const NativeChar* path, PreparedFrames& frames)
{
    const bool standard_input = is_standard_stream(path);
    std::FILE* input = standard_input ? stdin : open_for_reading(path);
    if (input == nullptr) {
        complain(path, "cannot open: ", std::strerror(errno));
        return cannot_read;
    }
    // The text the manual page lists, which states the limit.
    static_assert(MAX_PICTURE_FILE_SIZE == std::uint64_t{1} << 30);
    if (const auto size = regular_file_size(input); size.has_value() && *size > MAX_PICTURE_FILE_SIZE) {
        complain(path, "file too large: a picture file pixprep reads holds at most 1 GiB");
        if (!standard_input) {
            (void)std::fclose(input);
        }
        return not_taken;
    }
    PictureInput picture_input(input);
    const PictureResult result = read_picture(picture_input, frames);
    const int cause = errno;
    if (!standard_input) {
        (void)std::fclose(input);
    }
    const char* const format = format_name(result.format);
    switch (result.status) {
    case PictureStatus::ok: return written;
    case PictureStatus::unknown_format: complain(path, "not a PNG, JPEG, GIF, WebP or BMP file"); return not_taken;
    case PictureStatus::not_built:
        put("pixprep: ");
        put_native(path, stderr);
        put(": a ");
        put(format);
        put(" file, and this pixprep was built without a library for them\n");
        return not_taken;
    case PictureStatus::truncated:
        put("pixprep: ");
        put_native(path, stderr);
        put(": truncated ");
        put(format);
        put(" file\n");
        return not_taken;
    case PictureStatus::damaged:
        put("pixprep: ");
        put_native(path, stderr);
        put(": damaged ");
        put(format);
        put(" file: ");
        put(result.detail.data());
        put("\n");
        return not_taken;
    case PictureStatus::too_large:
        put("pixprep: ");
        put_native(path, stderr);
        put(": picture too large: ");
        put(result.width);
        put(" x ");
        put(result.height);
        put(" pixels, where pixprep takes at most ");
        put(pixfold::MAX_PICTURE_SIDE);
        put(" a side and ");
        put(pixfold::MAX_PICTURE_PIXELS);
        put(" in all\n");
        return not_taken;
    case PictureStatus::file_too_large:
        complain(path, "file too large: a picture file pixprep reads holds at most 1 GiB");
        return not_taken;
    case PictureStatus::out_of_memory: complain(path, "not enough memory for its pixels"); return cannot_read;
    case PictureStatus::cannot_read: complain(path, "cannot read: ", std::strerror(cause)); return cannot_read;
    case PictureStatus::refused:
        if (frames.out_of_memory()) {
            complain(path, "not enough memory for its frames");
            return cannot_read;
        }
        static_assert(MAX_FRAMES == 4096);
        complain(path, "more than 4096 frames, the most pixprep writes");
        return not_taken;
    }
    return not_taken;
}

// The output is written as the other commands write theirs (platform.hpp):
// a file is replaced only once the new one is whole, so a failed write
// leaves it as it was.
Status write_output(const NativeChar* path, const unsigned char* bytes, std::size_t size)
{
    if (is_standard_stream(path)) {
        if (std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0) {
            return written;
        }
        complain(path, "cannot write: ", std::strerror(errno));
        return cannot_write;
    }
    const FileStatus status = write_file(path, {bytes, size});
    const int cause = errno;
    if (status == FileStatus::done) {
        return written;
    }
    complain(path, status == FileStatus::cannot_open ? "cannot open for writing: " : "cannot write: ",
             std::strerror(cause));
    return cannot_write;
}

void report_usage_error(const UsageError& error)
{
    put("pixprep: ");
    put(error.before);
    if (error.argument != nullptr) {
        put_native(error.argument, stderr);
    }
    put(error.after);
    put("\nTry 'pixprep --help' for more information.\n");
}

}  // namespace
}  // namespace pixfold

int COMMAND_ENTRY_POINT(int argc, pixfold::NativeChar* argv[])
{
    using namespace pixfold;
    if (!prepare_standard_streams()) {
        return cannot_read;
    }
    const CommandLine line = read_command_line({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
    switch (line.request) {
    case Request::help: (void)std::fputs(HELP, stdout); return written;
    case Request::version:
        (void)std::fputs("pixprep (pixfold) " PIXFOLD_VERSION "\nlibpng ", stdout);
        (void)std::fputs(png_get_libpng_ver(nullptr), stdout);
        (void)std::fputs("\n", stdout);
        return written;
    case Request::usage_error: report_usage_error(line.error); return usage;
    case Request::prepare: break;
    }

    PreparedFrames frames(line.preparation);
    if (const Status status = read_frames(line.picture, frames); status != written) {
        return status;
    }
    if (line.output_kind == OutputKind::frame) {
        return write_output(line.output, frames.frames().data(), frames.frames().size());
    }
    if (frames.count() != 1) {
        put("pixprep: ");
        put_native(line.picture, stderr);
        put(": ");
        put(frames.count());
        put(" frames, where a BMP holds one: write an .lcd file\n");
        return not_taken;
    }
    pixfold::DisplayImage frame{};
    std::memcpy(frame.data(), frames.frames().data(), frame.size());
    pixfold::SourceBlock bitmap{};
    pixfold::convert_to_bitmap(frame, bitmap);
    return write_output(line.output, bitmap.data(), bitmap.size());
}

// pixprep [options] picture.png output.bmp|output.lcd|output.h
//
// Turns a PNG picture of any size into the frame of a 256 x 64 page-addressed
// monochrome LCD, into the 1-bit BMP that pixfold reads, or into a C header
// that holds the frame, with the library's picture preparation and its
// settings. The header's names are the core's (pixfold/c_names.hpp): the
// array is named after the output's file name without its extension, the
// frame's constant after the picture's; a name those rules refuse is a usage
// error, said before the picture is read. The output is opened only after the
// picture has been read and prepared, so a picture that cannot be read leaves
// the output path untouched and both paths may name the same file.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include <png.h>

#include "file_io.hpp"
#include "native_text.hpp"
#include "pixprep_options.hpp"
#include "pixfold/c_names.hpp"
#include "pixfold/c_source.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"
#include "platform.hpp"
#include "png_reading.hpp"
#include "png_picture.hpp"

namespace pixfold {
namespace {

// Exit statuses, as the manual page lists them.
enum Status : int {
    written = 0,
    cannot_read = 1,   // the picture's file cannot be opened or read, its pixels do not fit in memory, or
                       // the standard streams cannot be made safe
    usage = 2,         // the command line is wrong
    not_taken = 3,     // the file is not a PNG picture within the limits
    cannot_write = 4,  // the output cannot be written
};

constexpr const char* HELP = "\
Usage: pixprep [OPTION]... PICTURE.png OUTPUT\n\
Prepare a PNG picture of any size for a 256 x 64 monochrome LCD: write its\n\
2048-byte frame (OUTPUT ending in .lcd), the 1-bit BMP that pixfold reads\n\
(OUTPUT ending in .bmp) or a C header that holds the frame (OUTPUT ending\n\
in .h; its array is named after OUTPUT's name without the extension).\n\
\n\
  -t, --threshold=N     lit where the grey is below N, 0 to 255 (default 128)\n\
  -d, --dither=METHOD   none (default), floyd-steinberg, atkinson or bayer\n\
      --fit=MODE        stretch (default), fit (whole, on white paper) or\n\
                        fill (cropped to cover the frame)\n\
  -i, --invert          light the pixels that would be dark, and the reverse\n\
      --rotate-180      turn the picture upside down\n\
      --format=KIND     write bmp, lcd or c, whatever OUTPUT's name says\n\
  -h, --help            show this help and exit\n\
      --version         show the version and exit\n\
\n\
Exit status: 0 written, 1 the picture cannot be read, 2 wrong usage,\n\
3 not a PNG picture pixprep takes, 4 the output cannot be written.\n\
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

// The whole file, or a complaint and the status to end with.
struct PictureFile {
    PngFile file;
    Status status = written;
};

PictureFile read_picture_file(const NativeChar* path)
{
    PictureFile picture;
    std::FILE* input = open_for_reading(path);
    if (input == nullptr) {
        complain(path, "cannot open: ", std::strerror(errno));
        picture.status = cannot_read;
        return picture;
    }
    picture.file = read_png_file(input, regular_file_size(input));
    const int cause = errno;
    (void)std::fclose(input);
    switch (picture.file.status) {
    case PngFileStatus::read: break;
    case PngFileStatus::cannot_read:
        complain(path, "cannot read: ", std::strerror(cause));
        picture.status = cannot_read;
        break;
    case PngFileStatus::too_large:
        // The text the manual page lists, which states the limit.
        static_assert(MAX_PNG_FILE_SIZE == std::uint64_t{1} << 30);
        complain(path, "file too large: a PNG file pixprep reads holds at most 1 GiB");
        picture.status = not_taken;
        break;
    case PngFileStatus::out_of_memory:
        complain(path, "not enough memory to read the file");
        picture.status = cannot_read;
        break;
    }
    return picture;
}

// The picture's pixels, or a complaint and the status to end with.
Status decode(const NativeChar* path, const PngFile& file, DecodedPng& png)
{
    png = decode_png(content_of(file));
    switch (png.status) {
    case PngStatus::ok: return written;
    case PngStatus::not_png: complain(path, "not a PNG file"); return not_taken;
    case PngStatus::truncated: complain(path, "truncated PNG file"); return not_taken;
    case PngStatus::damaged: complain(path, "damaged PNG file: ", png.detail.data()); return not_taken;
    case PngStatus::too_large:
        put("pixprep: ");
        put_native(path, stderr);
        put(": picture too large: ");
        put(png.width);
        put(" x ");
        put(png.height);
        put(" pixels, where pixprep takes at most ");
        put(pixfold::MAX_PICTURE_SIDE);
        put(" a side and ");
        put(pixfold::MAX_PICTURE_PIXELS);
        put(" in all\n");
        return not_taken;
    case PngStatus::out_of_memory: complain(path, "not enough memory for its pixels"); return cannot_read;
    }
    return not_taken;
}

// The output is written as the other commands write theirs (platform.hpp):
// a file is replaced only once the new one is whole, so a failed write
// leaves it as it was.
Status write_output(const NativeChar* path, const unsigned char* bytes, std::size_t size)
{
    const FileStatus status = write_file(path, {bytes, size});
    const int cause = errno;
    if (status == FileStatus::done) {
        return written;
    }
    complain(path, status == FileStatus::cannot_open ? "cannot open for writing: " : "cannot write: ",
             std::strerror(cause));
    return cannot_write;
}

// A path's last part as UTF-8, the form the names of C are made from.
std::string file_name_of(const NativeChar* path)
{
    const std::u8string name = std::filesystem::path(path).filename().u8string();
    return {name.begin(), name.end()};
}

// The names of the header's array and its one frame, or the refusal and a
// usage error.
bool name_the_header(const CommandLine& line, pixfold::FrameNames& names)
{
    const std::u8string whole = std::filesystem::path(line.picture).u8string();
    const std::string picture(whole.begin(), whole.end());
    const std::string picture_name = file_name_of(line.picture);
    const std::string output_name = file_name_of(line.output);
    const pixfold::NamedPicture named{picture, pixfold::stem_of(picture_name)};
    names = pixfold::name_frames(pixfold::stem_of(output_name), {&named, 1});
    if (names.status == pixfold::NamingStatus::ok) {
        return true;
    }
    put("pixprep: ");
    put(names.refusal.c_str());
    put("\n");
    return false;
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

    pixfold::FrameNames names;
    if (line.output_kind == OutputKind::c_header && !name_the_header(line, names)) {
        return usage;
    }
    DecodedPng png;
    {
        const PictureFile picture = read_picture_file(line.picture);
        if (picture.status != written) {
            return picture.status;
        }
        if (const Status status = decode(line.picture, picture.file, png); status != written) {
            return status;
        }
    }
    pixfold::LitPicture lit;
    // Cannot fail: the decoder took only pictures within the preparation's limits.
    if (pixfold::prepare_picture(rgba_picture(png), line.preparation, lit) != pixfold::PrepareStatus::ok) {
        complain(line.picture, "the picture cannot be prepared");
        return not_taken;
    }
    png.pixels = Bytes();

    const pixfold::DisplayImage frame = pixfold::frame_of(lit);
    if (line.output_kind == OutputKind::frame) {
        return write_output(line.output, frame.data(), frame.size());
    }
    if (line.output_kind == OutputKind::c_header) {
        const std::string header = pixfold::standalone_header(names, "pixprep", false, frame);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the text's bytes, as the write takes them
        return write_output(line.output, reinterpret_cast<const unsigned char*>(header.data()), header.size());
    }
    pixfold::SourceBlock bitmap{};
    pixfold::convert_to_bitmap(frame, bitmap);
    return write_output(line.output, bitmap.data(), bitmap.size());
}

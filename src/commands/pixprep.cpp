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
#include <initializer_list>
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
#include "pixfold/settings.hpp"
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

// The help: its head, a line or two for each setting from the table, and
// its foot.
constexpr const char* HELP_HEAD = "\
Usage: pixprep [OPTION]... PICTURE.png OUTPUT\n\
Prepare a PNG picture of any size for a 256 x 64 monochrome LCD: write its\n\
2048-byte frame (OUTPUT ending in .lcd), the 1-bit BMP that pixfold reads\n\
(OUTPUT ending in .bmp) or a C header that holds the frame (OUTPUT ending\n\
in .h; its array is named after OUTPUT's name without the extension).\n\
\n";

constexpr const char* HELP_FOOT = "\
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

// The help's lines, 79 columns at most: an option's description starts in
// column 25 and goes on there, broken between words, never inside a value's
// note.
class HelpWriter {
public:
    void option(const pixfold::Setting& setting)
    {
        column_ = text("  ");
        column_ += setting.letter[0] != '\0' ? text("-") + text(setting.letter) + text(", ") : text("    ");
        column_ += text("--") + text(setting.name);
        if (setting.kind != pixfold::SettingKind::flag) {
            column_ += text("=") + text(setting.word);
        }
        at_start_ = true;
        switch (setting.kind) {
        case pixfold::SettingKind::number:
            words(setting.help);
            number_unit(setting);
            break;
        case pixfold::SettingKind::choice: choices(setting); break;
        case pixfold::SettingKind::flag: words(setting.help); break;
        }
        (void)std::fputs("\n", stdout);
    }

private:
    static constexpr std::size_t DESCRIPTION_COLUMN = 24;
    static constexpr std::size_t WIDTH = 79;

    static std::size_t text(const char* words)
    {
        (void)std::fputs(words, stdout);
        return std::strlen(words);
    }

    // Each word of `words` as its own unit.
    void words(const char* words)
    {
        std::array<char, 80> word{};
        std::size_t length = 0;
        for (const char* at = words;; ++at) {
            if (*at == ' ' || *at == '\0') {
                word.at(length) = '\0';
                unit({word.data()});
                length = 0;
                if (*at == '\0') {
                    return;
                }
            } else if (length + 1 < word.size()) {
                word.at(length++) = *at;
            }
        }
    }

    // ", 0 to 255 (default 128)", its numbers as the table gives them.
    void number_unit(const pixfold::Setting& setting)
    {
        using Digits = std::array<char, 12>;
        const auto digits = [](unsigned number) {
            Digits text{};
            (void)std::to_chars(text.data(), text.data() + text.size() - 1, number);
            return text;
        };
        const Digits minimum = digits(setting.minimum);
        const Digits maximum = digits(setting.maximum);
        const Digits default_value = digits(setting.default_value);
        column_ += text(",");  // after the help's last word
        unit({minimum.data()});
        unit({"to"});
        unit({maximum.data()});
        unit({"(default"});
        unit({default_value.data(), "", ")"});
    }

    // "none (default), floyd-steinberg, atkinson or bayer", each value with
    // its note, if any, in parentheses.
    void choices(const pixfold::Setting& setting)
    {
        for (std::size_t index = 0; index < setting.values.size(); ++index) {
            const pixfold::SettingValue& value = setting.values[index];
            const bool last = index + 1 == setting.values.size();
            if (index != 0 && last) {
                unit({"or"});
            }
            const char* note = index == setting.default_value ? "default" : value.note;
            unit({value.name, note, last || index + 2 == setting.values.size() ? "" : ","});
        }
    }

    struct Unit {
        const char* name = "";
        const char* note = "";
        const char* after = "";
    };

    static std::size_t length_of(const Unit& unit)
    {
        const std::size_t note = std::strlen(unit.note);
        return std::strlen(unit.name) + (note != 0 ? note + 3 : 0) + std::strlen(unit.after);
    }

    void unit(const Unit& unit)
    {
        const std::size_t length = length_of(unit);
        if (at_start_) {
            pad();
        } else if (column_ + 1 + length > WIDTH) {
            (void)std::fputs("\n", stdout);
            column_ = 0;
            pad();
        } else {
            column_ += text(" ");
        }
        at_start_ = false;
        column_ += text(unit.name);
        if (*unit.note != '\0') {
            column_ += text(" (") + text(unit.note) + text(")");
        }
        column_ += text(unit.after);
    }

    // To the description's column, or two spaces past a long option.
    void pad()
    {
        const std::size_t target = column_ + 2 > DESCRIPTION_COLUMN ? column_ + 2 : DESCRIPTION_COLUMN;
        while (column_ < target) {
            column_ += text(" ");
        }
    }

    std::size_t column_ = 0;
    bool at_start_ = true;
};

void put_help()
{
    (void)std::fputs(HELP_HEAD, stdout);
    HelpWriter writer;
    for (const pixfold::Setting& setting : pixfold::SETTINGS) {
        writer.option(setting);
    }
    (void)std::fputs(HELP_FOOT, stdout);
}

// pixprep: <path>: <cause...>, one line on standard error.
void complain(const NativeChar* path, std::initializer_list<const char*> cause)
{
    put("pixprep: ");
    put_native(path, stderr);
    put(": ");
    for (const char* part : cause) {
        put(part);
    }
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
        complain(path, {"cannot open: ", std::strerror(errno)});
        picture.status = cannot_read;
        return picture;
    }
    picture.file = read_png_file(input, regular_file_size(input));
    const int cause = errno;
    (void)std::fclose(input);
    switch (picture.file.status) {
    case PngFileStatus::read: break;
    case PngFileStatus::cannot_read:
        complain(path, {png_file_status_text(picture.file.status), ": ", std::strerror(cause)});
        picture.status = cannot_read;
        break;
    case PngFileStatus::too_large:
        // The text the manual page lists, which states the limit.
        static_assert(MAX_PNG_FILE_SIZE == std::uint64_t{1} << 30);
        complain(path, {png_file_status_text(picture.file.status), ": a PNG file pixprep reads holds at most 1 GiB"});
        picture.status = not_taken;
        break;
    case PngFileStatus::out_of_memory:
        complain(path, {png_file_status_text(picture.file.status)});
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
    case PngStatus::not_png:
    case PngStatus::truncated: complain(path, {png_status_text(png.status)}); return not_taken;
    case PngStatus::damaged: complain(path, {png_status_text(png.status), ": ", png.detail.data()}); return not_taken;
    case PngStatus::too_large:
        put("pixprep: ");
        put_native(path, stderr);
        put(": ");
        put(png_status_text(png.status));
        put(": ");
        put(png.width);
        put(" x ");
        put(png.height);
        put(" pixels, where pixprep takes at most ");
        put(pixfold::MAX_PICTURE_SIDE);
        put(" a side and ");
        put(pixfold::MAX_PICTURE_PIXELS);
        put(" in all\n");
        return not_taken;
    case PngStatus::out_of_memory: complain(path, {png_status_text(png.status)}); return cannot_read;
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
    complain(path, {status == FileStatus::cannot_open ? "cannot open for writing: " : "cannot write: ",
                    std::strerror(cause)});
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
    case Request::help: put_help(); return written;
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
    if (const pixfold::PrepareStatus status = pixfold::prepare_picture(rgba_picture(png), line.preparation, lit);
        status != pixfold::PrepareStatus::ok) {
        complain(line.picture, {"the picture cannot be prepared: ", pixfold::prepare_status_text(status)});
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

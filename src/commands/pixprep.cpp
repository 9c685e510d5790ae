// pixprep [options] picture output.bmp|output.lcd|output.h
// pixprep [options] [--delay=MS] picture... output.pxa
//
// Turns a PNG, JPEG, GIF, WebP or BMP picture of any size (every frame of an
// animated GIF), or the exact frames of a C array or hex dump (a file that
// begins as text, pixfold/c_array_reading.hpp), into the frame of a 256 x 64
// page-addressed monochrome LCD, into the 1-bit BMP that pixfold reads, or
// into a C header that holds the frames, with the library's picture
// preparation and its settings; or the frames of one or more pictures, in
// turn, into a packed animation. The header's names are the core's
// (pixfold/c_names.hpp): the array is named
// after the output's file name without its extension, the frame's constant
// after the picture's; a name those rules refuse is a usage error, said
// before the picture is read. The output is opened only after the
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
#include <vector>

#include <png.h>

#include "command_messages.hpp"
#include "native_text.hpp"
#include "pixprep_options.hpp"
#include "pixfold/c_array_reading.hpp"
#include "pixfold/c_names.hpp"
#include "pixfold/c_source.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/frame_orientation.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/pack.hpp"
#include "pixfold/prepare.hpp"
#include "pixfold/settings.hpp"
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

// The help: its head, a line or two for each setting from the table, and
// its foot.
constexpr const char* HELP_HEAD = "\
Usage: pixprep [OPTION]... PICTURE OUTPUT\n\
  or:  pixprep [OPTION]... PICTURE... OUTPUT.pxa\n\
Prepare a PNG, JPEG, GIF, WebP or BMP picture of any size for a 256 x 64\n\
monochrome LCD: write its 2048-byte frame (OUTPUT ending in .lcd; one frame\n\
after another for an animated GIF), the 1-bit BMP that pixfold reads (OUTPUT\n\
ending in .bmp) or a C header that holds the frames (OUTPUT ending in .h; its\n\
array is named after OUTPUT's name without the extension). A PICTURE or\n\
OUTPUT of - is standard input or output. With OUTPUT ending in .pxa, write\n\
the frames of every PICTURE in turn as the packed animation that pixfold's\n\
player plays.\n\
\n";

static_assert(MAX_DELAY_MS == 65535 && DEFAULT_DELAY_MS == 100, "the help states the delay's bound and default");
constexpr const char* HELP_FOOT = "\
      --anchor=PLACE    both positions by name: center, top, bottom, left,\n\
                        right, top-left, top-right, bottom-left or\n\
                        bottom-right\n\
      --format=KIND     write bmp, lcd, c or pxa, whatever OUTPUT's name says\n\
      --delay=MS        how long each frame of a .pxa stays shown, 0 to 65535\n\
                        milliseconds (default 100)\n\
  -h, --help            show this help and exit\n\
      --version         show the version and exit\n\
\n\
Exit status: 0 written, 1 the picture cannot be read, 2 wrong usage,\n\
3 not a picture pixprep takes, 4 the output cannot be written.\n\
See pixprep(1) for the limits and the details.\n";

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

    // The values in order, "a (default), b or c", each value with its note,
    // if any, in parentheses.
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
    pixfold::complain("pixprep", path, cause);
}

// Why `frames` took no more: memory, or the most frames pixprep writes.
Status frames_refused(const NativeChar* path, const PreparedFrames& frames)
{
    if (frames.out_of_memory()) {
        complain(path, {"not enough memory for its frames"});
        return cannot_read;
    }
    static_assert(MAX_FRAMES == 4096);
    complain(path, {"more than 4096 frames, the most pixprep writes"});
    return not_taken;
}

// Reads a C array or hex dump's frames from `input`, which holds no picture,
// each turned and inverted as the settings say, after those in `frames`; or
// complains and gives the status to end with. The text is read in parts,
// never held whole.
Status read_c_text(const NativeChar* path, PictureInput& input, const pixfold::ToneOptions& tone,
                   PreparedFrames& frames)
{
    Bytes room(MAX_FRAMES * DISPLAY_IMAGE_SIZE);
    Bytes part(std::size_t{1} << 16);
    if (room.empty() || part.empty()) {
        complain(path, {"not enough memory for its frames"});
        return cannot_read;
    }
    pixfold::CArrayReader reader({room.data(), room.size()});
    for (;;) {
        const std::size_t size = input.read(part.data(), part.size());
        if (size == 0 || !reader.read({part.data(), size})) {
            break;
        }
    }
    if (input.failed()) {
        complain(path, {"cannot read: ", std::strerror(errno)});
        return cannot_read;
    }
    const pixfold::CArrayResult result = reader.finish();
    if (result.status == pixfold::CArrayStatus::no_bytes) {
        complain(path, {"not a PNG, JPEG, GIF, WebP or BMP file, nor a C array or hex dump of frames"});
        return not_taken;
    }
    if (result.status != pixfold::CArrayStatus::ok) {
        static_assert(MAX_FRAMES == 4096);
        const pixfold::CArrayFaultText text = pixfold::c_array_fault_text(result, MAX_FRAMES);
        const bool too_many = result.status == pixfold::CArrayStatus::too_many_bytes;
        complain(path, {text.data(), too_many ? ", the most pixprep writes" : ""});
        return not_taken;
    }
    for (std::size_t at = 0; at < result.bytes; at += DISPLAY_IMAGE_SIZE) {
        pixfold::DisplayImage frame{};
        std::memcpy(frame.data(), room.data() + at, frame.size());
        if (!pixfold::orient_frame(frame, tone)) {
            complain(path, {"exact frames cannot be turned by 90 or 270 degrees: give --rotate 0 or 180"});
            return not_taken;
        }
        if (!frames.add_frame(frame)) {
            return frames_refused(path, frames);
        }
    }
    return written;
}

// Reads the picture (standard input for `-`), or a C array or hex dump's
// exact frames, after those in `frames`; or complains and gives the status
// to end with.
Status read_frames(const NativeChar* path, PreparedFrames& frames, const pixfold::ToneOptions& tone)
{
    const bool standard_input = is_standard_stream(path);
    std::FILE* input = standard_input ? stdin : open_for_reading(path);
    if (input == nullptr) {
        complain(path, {"cannot open: ", std::strerror(errno)});
        return cannot_read;
    }
    PictureInput picture_input(input, regular_file_size(input));
    const PictureResult result = read_picture(picture_input, frames);
    if (result.status == PictureStatus::unknown_format && starts_as_text(picture_input.peek(PictureInput::PEEK_SIZE))) {
        const Status status = read_c_text(path, picture_input, tone, frames);
        if (!standard_input) {
            (void)std::fclose(input);
        }
        return status;
    }
    const int cause = errno;
    if (!standard_input) {
        (void)std::fclose(input);
    }
    const char* const format = format_name(result.format);
    switch (result.status) {
    case PictureStatus::ok: return written;
    case PictureStatus::unknown_format: complain(path, {"not a PNG, JPEG, GIF, WebP or BMP file"}); return not_taken;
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
        // The text the manual page lists, which states the limit.
        static_assert(MAX_PICTURE_FILE_SIZE == std::uint64_t{1} << 30);
        complain(path, {"file too large: a picture file pixprep reads holds at most 1 GiB"});
        return not_taken;
    case PictureStatus::out_of_memory: complain(path, {"not enough memory for its pixels"}); return cannot_read;
    case PictureStatus::cannot_read: complain(path, {"cannot read: ", std::strerror(cause)}); return cannot_read;
    case PictureStatus::refused: return frames_refused(path, frames);
    }
    return not_taken;
}

Status write_output(const NativeChar* path, const unsigned char* bytes, std::size_t size)
{
    return pixfold::write_output("pixprep", path, {bytes, size}) ? written : cannot_write;
}

// A path's last part as UTF-8, the form the names of C are made from.
std::string file_name_of(const NativeChar* path)
{
    const std::u8string name = std::filesystem::path(path).filename().u8string();
    return {name.begin(), name.end()};
}

// The names of the header's array and its `count` frames, or the refusal
// and a usage error. One frame is named after the picture's stem; the
// frames of an animation after the stem, an underscore and their number
// from 0, and each is the picture's name with # and the same number, as the
// page names them.
bool name_the_header(const CommandLine& line, std::size_t count, pixfold::FrameNames& names)
{
    const std::u8string whole = std::filesystem::path(line.picture).u8string();
    const std::string picture(whole.begin(), whole.end());
    const std::string picture_name = file_name_of(line.picture);
    const std::string output_name = file_name_of(line.output);
    const std::string_view stem = pixfold::stem_of(picture_name);
    // Each frame its own picture, so that none is taken for one given again.
    std::vector<std::pair<std::string, std::string>> frames;
    frames.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        frames.emplace_back(count == 1 ? picture : picture + " #" + std::to_string(index),
                            count == 1 ? std::string(stem) : std::string(stem) + "_" + std::to_string(index));
    }
    std::vector<pixfold::NamedPicture> named;
    named.reserve(count);
    for (const auto& [frame_picture, frame_stem] : frames) {
        named.push_back({frame_picture, frame_stem});
    }
    names = pixfold::name_frames(pixfold::stem_of(output_name), named);
    if (names.status == pixfold::NamingStatus::ok) {
        return true;
    }
    put("pixprep: ");
    put(names.refusal.c_str());
    put("\n");
    return false;
}

// The frames packed, each shown for the line's delay.
Status write_packed(const CommandLine& line, const PreparedFrames& frames)
{
    static_assert(MAX_FRAMES <= MAX_PACKED_FRAMES, "a packed animation holds every frame pixprep keeps");
    std::vector<DisplayImage> images(frames.count());
    for (std::size_t index = 0; index < images.size(); ++index) {
        std::memcpy(images[index].data(), frames.frames().data() + index * DISPLAY_IMAGE_SIZE, DISPLAY_IMAGE_SIZE);
    }
    const std::vector<std::uint16_t> delays(images.size(), line.delay_ms);
    const std::vector<std::uint8_t> packed = pack_frames(images, delays);
    return write_output(line.output, packed.data(), packed.size());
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
    if (line.output_kind == OutputKind::c_header && !name_the_header(line, 1, names)) {
        return usage;
    }
    PreparedFrames frames(line.preparation);
    for (const NativeChar* picture : line.pictures) {
        if (const Status status = read_frames(picture, frames, line.preparation.tone); status != written) {
            return status;
        }
    }
    if (line.output_kind == OutputKind::packed) {
        return write_packed(line, frames);
    }
    const std::span<const std::uint8_t> made = frames.frames();
    const std::size_t count = frames.count();
    if (line.output_kind == OutputKind::frame) {
        return write_output(line.output, made.data(), made.size());
    }
    if (line.output_kind == OutputKind::c_header) {
        if (count != 1 && !name_the_header(line, count, names)) {
            return usage;
        }
        const std::string header = pixfold::standalone_header(names, "pixprep", false, made);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the text's bytes, as the write takes them
        return write_output(line.output, reinterpret_cast<const unsigned char*>(header.data()), header.size());
    }
    if (count != 1) {
        put("pixprep: ");
        put_native(line.picture, stderr);
        put(": ");
        put(count);
        put(" frames, where a BMP holds one: write an .lcd file\n");
        return not_taken;
    }
    pixfold::DisplayImage frame{};
    std::memcpy(frame.data(), made.data(), frame.size());
    pixfold::SourceBlock bitmap{};
    pixfold::convert_to_bitmap(frame, bitmap);
    return write_output(line.output, bitmap.data(), bitmap.size());
}

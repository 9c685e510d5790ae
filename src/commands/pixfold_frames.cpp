// pixfold-frames binary <picture list> <frames>
// pixfold-frames header <name> <picture list> <header>
// pixfold-frames c <name> <picture list> <C file> [placement]
// pixfold-frames incbin <name> <picture list> <frames> <C file> [placement]
// pixfold-frames packed <name> <picture list> <header> <C file> [--delay <ms>] [placement]
//   placement: --align <bytes> --section <section> --progmem, each at most once
//   (packed takes no --progmem)
//
// The build steps of pixfold_add_frames(<name>): the list names every picture
// (one a line, UTF-8, in the order of the frames). A line is either the path
// of a BMP, converted as pixfold does, or the settings of a PNG picture, a tab
// and its path:
//   <value> <value> ...\t<path>
// each setting's value in the order of the settings' table (settings.def), a
// flag as 0 or 1, a choice by the name pixprep takes; the PNG is
// decoded and prepared as pixprep does, where pixfold was built with libpng.
//   binary  converts every picture and writes the frames one after the
//           other, 2048 bytes each, for the assembler's .incbin;
//   header  writes the library's header, <name>.h: the pictures' index
//           constants, the count and the array's declaration, by the naming
//           rules of pixfold/c_names.hpp; it reads no picture, so a changed
//           picture leaves it as it was;
//   c       converts every picture and writes the C file that defines the
//           array, each frame a string literal;
//   incbin  writes the C file that takes the frames file whole by .incbin;
//   packed  converts every picture, every frame of an animation, packs the
//           frames (pixfold/pack.hpp), each shown for --delay (the core's
//           default without it), and writes the C file that defines the
//           stream and then its header, which says the stream's size, so
//           both change with the pictures. The array's name alone is
//           checked (pixfold/c_names.hpp's name_packed).
// A name or a picture list those rules refuse is reported as
// "pixfold-frames: <what is wrong>", naming the pictures.
// A picture that cannot be read is reported as "<picture>: <pixfold's
// message>" on standard error, every such picture in turn; so is one that is
// not a regular file (a folder, a named pipe, a device), which is never
// opened, so that the step cannot wait for a writer that never comes. The
// status is then 1 and the output is left as it was: the build tool runs the
// step again on the next build, since whatever made it run is still newer
// than the output, rather than take the old frames as new ones.
// A picture whose size or time of last change differs, once every frame has
// been written, from what they were before it was read changed while the step
// ran; the frames may hold its old or a torn picture, so it is reported too,
// the output left as it was, and the status is 1. The check comes after the
// last byte has reached the new file, whose time of change is then final: a
// later change leaves the picture newer than the frames, which the build tool
// sees. The output is written under another name and renamed into place, so
// an interrupted step leaves no half-written file.
// The arguments are taken in the system's own form, so that on Windows the
// list and the output may lie in a folder of any language.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <system_error>
#include <vector>

#include "pixfold/c_names.hpp"
#include "pixfold/c_source.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/pack.hpp"
#include "pixfold/prepare.hpp"
#include "pixfold/settings.hpp"
#include "delay_option.hpp"
#include "platform.hpp"
#ifdef PIXFOLD_FRAMES_PNG
#include "picture_reading.hpp"
#include "prepared_frames.hpp"
#endif

namespace pixfold {
namespace {

enum Status { done = 0, failed = 1, usage = 2 };

enum class Step { binary, header, c, incbin, packed };

std::filesystem::path path_from_utf8(const std::string& text)
{
    return {std::u8string(text.begin(), text.end())};
}

// A path as UTF-8, the form the list's paths and the messages take.
std::string utf8_from_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Whether an argument, in the system's form, is the ASCII word.
bool argument_is(const NativeChar* argument, std::string_view word)
{
    const std::basic_string_view<NativeChar> text(argument);
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(),
                      [](NativeChar mine, char wanted) { return mine == static_cast<NativeChar>(wanted); });
}

// "<what>: <message>" on standard error, as one line.
void report(const std::string& what, std::string_view message)
{
    std::string line = what;
    line += ": ";
    line += message;
    line += '\n';
    (void)std::fputs(line.c_str(), stderr);
}

// The paths of the list, one a line; a final line break is optional.
bool read_list(const NativeChar* list_path, std::vector<std::string>& pictures)
{
    std::FILE* list = open_for_reading(list_path);
    if (list == nullptr) {
        return false;
    }
    std::string line;
    int c = 0;
    while ((c = std::fgetc(list)) != EOF) {
        if (c == '\n') {
            pictures.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    const bool read = std::ferror(list) == 0;
    (void)std::fclose(list);
    if (!line.empty()) {
        pictures.push_back(line);
    }
    return read;
}

// The path a line of the list names: all of a BMP's line, what follows the
// tab in a PNG's.
std::string picture_path(const std::string& line)
{
    const std::size_t tab = line.find('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

// What the system says of a picture's file: its kind and, for a regular file,
// its size and time of last change. Two notes differ where the file changed
// between them, unless it changed within one tick of the file system's clock
// and kept its size, which no build tool can see either.
struct FileNote {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};

    friend bool operator==(const FileNote&, const FileNote&) = default;
};

FileNote note_of(const std::string& picture)
{
    const std::filesystem::path path = path_from_utf8(picture);
    std::error_code error;
    FileNote note;
    note.type = std::filesystem::status(path, error).type();
    if (note.type == std::filesystem::file_type::regular) {
        note.size = std::filesystem::file_size(path, error);
        note.changed = std::filesystem::last_write_time(path, error);
    }
    return note;
}

// What a picture is when it is there and is not a regular file, or nullptr.
// Such a picture is never opened: reading a named pipe waits for a writer,
// and a device may never end. One that is missing or out of reach is opened
// all the same, and the opening says what is wrong.
const char* not_a_file(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    switch (type) {
    case file_type::none:
    case file_type::not_found:
    case file_type::regular:
        return nullptr;
    case file_type::directory:
        return "a folder, not a file";
    case file_type::fifo:
        return "a named pipe, not a file";
    case file_type::block:
    case file_type::character:
        return "a device, not a file";
    case file_type::socket:
        return "a socket, not a file";
    default:
        return "not a regular file";
    }
}

// Whether every picture of the list is as its note from before it was read
// says; each one that is not is reported, once, in the order of the list.
bool none_changed(const std::vector<std::string>& lines, std::map<std::string, FileNote>& notes)
{
    bool unchanged = true;
    for (const std::string& line : lines) {
        const auto noted = notes.find(picture_path(line));
        if (noted == notes.end()) {
            continue;  // a picture given again, checked at its first place
        }
        if (note_of(noted->first) != noted->second) {
            report(noted->first, "changed while it was converted; build again");
            unchanged = false;
        }
        notes.erase(noted);
    }
    return unchanged;
}

// pixfold's own reading: the first 2110 bytes, with its two messages.
const char* read_picture(const std::string& picture, SourceBlock& source_block)
{
    std::FILE* input = open_for_reading(path_from_utf8(picture).c_str());
    if (input == nullptr) {
        return "Error opening file.";
    }
    const bool whole = std::fread(source_block.data(), 1, source_block.size(), input) == source_block.size();
    (void)std::fclose(input);
    return whole ? nullptr : "Error reading file.";
}

// The settings of a PNG line, or false when they are not one known value
// for each setting of the table, in its order, one space apart, as
// pixfold_add_frames() writes them (a flag 0 or 1).
bool read_settings(std::string_view text, pixfold::PrepareOptions& options)
{
    for (std::size_t index = 0; index < pixfold::SETTING_COUNT; ++index) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string word(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        unsigned value = 0;
        if (!pixfold::read_setting(pixfold::SETTINGS.at(index), word.c_str(), value)) {
            return false;
        }
        pixfold::set_setting(options, static_cast<pixfold::SettingId>(index), value);
    }
    return text.empty();
}

#ifdef PIXFOLD_FRAMES_PNG
// A refusal that names the format, kept until the next.
const char* with_format(const char* before, PictureFormat format, const char* after)
{
    static std::string text;
    text = std::string(before) + format_name(format) + after;
    return text.c_str();
}
#endif

// A picture decoded and prepared as pixprep does it, its frames appended to
// `frames`, saying what is wrong in the words pixprep uses: one frame, or
// with `animations` every frame of an animation. Its file is told by its
// signature, not its name.
const char* prepare_with_settings(const std::string& picture, const std::string& settings, bool animations,
                                  std::string& frames)
{
    pixfold::PrepareOptions options;
    if (!read_settings(settings, options)) {
        return "the picture list holds settings pixfold-frames does not know";
    }
#ifdef PIXFOLD_FRAMES_PNG
    std::FILE* input = open_for_reading(path_from_utf8(picture).c_str());
    if (input == nullptr) {
        return "cannot open the picture";
    }
    PreparedFrames prepared(options);
    PictureInput picture_input(input, regular_file_size(input));
    const PictureResult result = read_picture(picture_input, prepared);
    (void)std::fclose(input);
    switch (result.status) {
    case PictureStatus::ok: break;
    case PictureStatus::unknown_format: return "not a PNG, JPEG, GIF, WebP or BMP file";
    case PictureStatus::not_built:
        return with_format("a ", result.format, " file, and this pixfold was built without a library for them");
    case PictureStatus::truncated: return with_format("truncated ", result.format, " file");
    case PictureStatus::damaged: return with_format("damaged ", result.format, " file");
    case PictureStatus::too_large: return "picture too large";
    case PictureStatus::file_too_large:
        static_assert(MAX_PICTURE_FILE_SIZE == std::uint64_t{1} << 30);
        return "file too large: a picture file pixfold-frames reads holds at most 1 GiB";
    case PictureStatus::out_of_memory: return "not enough memory for its pixels";
    case PictureStatus::cannot_read: return "cannot read the picture";
    case PictureStatus::refused:
        if (prepared.out_of_memory()) {
            return "not enough memory for its frames";
        }
        static_assert(MAX_FRAMES == 4096);
        return animations ? "more than 4096 frames, the most pixfold-frames takes of a picture"
                          : "an animation of more than one frame";
    }
    // One frame a picture for an array of frames: the list's count of frames
    // is the count of pictures.
    if (prepared.count() != 1 && !animations) {
        return "an animation of more than one frame";
    }
    frames.append(prepared.frames().begin(), prepared.frames().end());
    return nullptr;
#else
    (void)picture;
    (void)animations;
    (void)frames;
    return "PNG pictures need a pixfold built with libpng";
#endif
}

// The pictures of the list, and the notes taken of them before they were read.
using PictureNotes = std::pair<const std::vector<std::string>*, std::map<std::string, FileNote>*>;

// none_changed, as the write asks it once the frames are whole.
bool pictures_unchanged(void* context)
{
    const auto& [lines, notes] = *static_cast<const PictureNotes*>(context);
    return none_changed(*lines, *notes);
}

// Writes the frames as the new content of the output; it takes the place of
// the old one only when every byte was written and no picture changed since
// it was read. The pictures are checked once the last byte has reached the
// system, when the new file's time of last change is final: a change after
// the check leaves a picture newer than the frames, so the build tool runs the
// step again. False, with every failure reported and the output as it was,
// where it is not replaced.
bool write_frames(const NativeChar* path, std::string_view bytes, const std::vector<std::string>& lines,
                  std::map<std::string, FileNote>& notes)
{
    PictureNotes pictures{&lines, &notes};
    const OutputCheck unchanged{pictures_unchanged, &pictures};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the frames' bytes, as the write takes them
    const std::span<const unsigned char> content{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    switch (write_output_file(path, content, &unchanged)) {
    case OutputStatus::written: return true;
    case OutputStatus::withdrawn: return false;  // each changed picture is reported
    case OutputStatus::cannot_open:
    case OutputStatus::cannot_write: break;
    }
    report(utf8_from_path(path), "cannot write the frames");
    return false;
}

// A whole number from 1 to 2^20 that is a power of two, or 0.
std::uint32_t alignment_of(const std::string& text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool whole = error == std::errc{} && end == text.data() + text.size() && !text.empty() && text[0] != '0';
    return whole && value <= (std::uint32_t{1} << 20) && (value & (value - 1)) == 0 ? value : 0;
}

// Letters, digits, '_' and '.', not beginning with a digit: a section name
// that needs no quoting in C or in the assembler.
bool is_section_name(const std::string& text)
{
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    };
    return !text.empty() && !(text[0] >= '0' && text[0] <= '9') && std::all_of(text.begin(), text.end(), allowed);
}

struct Arguments {
    Step step = Step::binary;
    std::string name;
    const NativeChar* list = nullptr;
    const NativeChar* frames = nullptr;  // incbin's frames file
    const NativeChar* header = nullptr;  // packed's header
    const NativeChar* output = nullptr;
    std::uint16_t delay_ms = DEFAULT_DELAY_MS;  // packed's
    bool delay_given = false;
    std::string section;
    pixfold::FramesPlacement placement;
};

// The placement words from argv[at] on, each at most once with a sound
// value, or false.
bool read_placement(std::span<NativeChar* const> argv, std::size_t at, Arguments& arguments)
{
    const std::size_t argc = argv.size();
    const bool packed = arguments.step == Step::packed;
    for (; at < argc; ++at) {
        if (argument_is(argv[at], "--progmem") && !arguments.placement.progmem && !packed) {
            arguments.placement.progmem = true;
        } else if (argument_is(argv[at], "--delay") && at + 1 < argc && packed && !arguments.delay_given) {
            arguments.delay_given = true;
            if (!read_delay(argv[++at], arguments.delay_ms)) {
                return false;
            }
        } else if (argument_is(argv[at], "--align") && at + 1 < argc && arguments.placement.align == 0) {
            arguments.placement.align = alignment_of(utf8_from_path(argv[++at]));
            if (arguments.placement.align == 0) {
                return false;
            }
        } else if (argument_is(argv[at], "--section") && at + 1 < argc && arguments.section.empty()) {
            arguments.section = utf8_from_path(argv[++at]);
            if (!is_section_name(arguments.section)) {
                return false;
            }
        } else {
            return false;
        }
    }
    arguments.placement.section = arguments.section;
    return true;
}

// The arguments as the usage line gives them, or false.
bool read_arguments(std::span<NativeChar* const> argv, Arguments& arguments)
{
    const std::size_t argc = argv.size();
    if (argc < 2) {
        return false;
    }
    constexpr std::array<std::pair<const char*, Step>, 5> STEPS{{{"binary", Step::binary},
                                                                 {"header", Step::header},
                                                                 {"c", Step::c},
                                                                 {"incbin", Step::incbin},
                                                                 {"packed", Step::packed}}};
    const auto* step = std::find_if(STEPS.begin(), STEPS.end(),
                                    [&](const auto& named) { return argument_is(argv[1], named.first); });
    if (step == STEPS.end()) {
        return false;
    }
    arguments.step = step->second;
    const bool four_files = arguments.step == Step::incbin || arguments.step == Step::packed;
    const std::size_t files = arguments.step == Step::binary ? 2 : four_files ? 4 : 3;
    if (argc < 2 + files || (argc > 2 + files && (arguments.step == Step::binary || arguments.step == Step::header))) {
        return false;
    }
    std::size_t at = 2;
    if (arguments.step != Step::binary) {
        arguments.name = utf8_from_path(argv[at++]);
    }
    arguments.list = argv[at++];
    if (arguments.step == Step::incbin) {
        arguments.frames = argv[at++];
    }
    if (arguments.step == Step::packed) {
        arguments.header = argv[at++];
    }
    arguments.output = argv[at++];
    return read_placement(argv, at, arguments);
}

// A C text as the new content of `path`; false, reported, when it cannot be
// written.
bool write_text(const NativeChar* path, std::string_view text, std::string_view what)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the text's bytes, as the write takes them
    const std::span<const unsigned char> content{reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    if (write_output_file(path, content) == OutputStatus::written) {
        return true;
    }
    report(utf8_from_path(path), std::string("cannot write the ") + std::string(what));
    return false;
}

// The names of the array `name` of the list's pictures, each named by its
// path; false, with the refusal reported, where the naming rules refuse them.
bool name_pictures(const std::string& name, const std::vector<std::string>& lines, pixfold::FrameNames& names)
{
    std::vector<std::string> paths;
    paths.reserve(lines.size());
    std::vector<pixfold::NamedPicture> pictures;
    pictures.reserve(lines.size());
    for (const std::string& line : lines) {
        const std::string_view path = paths.emplace_back(picture_path(line));
        pictures.push_back({path, pixfold::stem_of(path)});
    }
    names = pixfold::name_frames(name, pictures);
    if (names.status != pixfold::NamingStatus::ok) {
        report("pixfold-frames", names.refusal);
        return false;
    }
    return true;
}

// The frames packed, the C file that defines the stream and then the header
// that declares it, with its size; false, reported, when they cannot be.
bool write_packed(const Arguments& arguments, const pixfold::PackedNames& names, const std::string& maker,
                  const std::string& frames, const std::vector<std::string>& lines,
                  std::map<std::string, FileNote>& notes)
{
    const std::size_t count = frames.size() / DISPLAY_IMAGE_SIZE;
    if (count == 0) {
        report(utf8_from_path(arguments.list), "names no picture to pack");
        return false;
    }
    if (count > MAX_PACKED_FRAMES) {
        static_assert(MAX_PACKED_FRAMES == 65535);
        report("pixfold-frames", "more than 65535 frames, the most a packed animation holds");
        return false;
    }
    std::vector<DisplayImage> images(count);
    for (std::size_t index = 0; index < count; ++index) {
        std::memcpy(images[index].data(), frames.data() + index * DISPLAY_IMAGE_SIZE, DISPLAY_IMAGE_SIZE);
    }
    const std::vector<std::uint16_t> delays(count, arguments.delay_ms);
    const std::vector<std::uint8_t> stream = pixfold::pack_frames(images, delays);
    const std::string source = pixfold::packed_library_source(names, maker, count, arguments.placement, stream);
    return write_frames(arguments.output, source, lines, notes) &&
           write_text(arguments.header, pixfold::packed_library_header(names, maker, count, stream), "header");
}

// Every picture of the list converted, its frames appended to `frames` (all
// of an animation's for the packed step), and the note of each taken before
// it was read; false, each picture that cannot be read reported in turn.
bool convert_pictures(Step step, const std::vector<std::string>& pictures, std::string& frames,
                      std::map<std::string, FileNote>& notes)
{
    frames.reserve(pictures.size() * DISPLAY_IMAGE_SIZE);
    bool all_read = true;
    SourceBlock source_block{};
    DisplayImage frame{};
    for (const std::string& line : pictures) {
        const std::size_t tab = line.find('\t');
        const std::string picture = picture_path(line);
        const FileNote note = note_of(picture);
        notes.try_emplace(picture, note);
        const char* message = not_a_file(note.type);
        if (message == nullptr && tab != std::string::npos) {
            message = prepare_with_settings(picture, line.substr(0, tab), step == Step::packed, frames);
        } else if (message == nullptr && (message = read_picture(picture, source_block)) == nullptr) {
            pixfold::convert_to_pages(source_block, frame);
            frames.append(frame.begin(), frame.end());
        }
        if (message != nullptr) {
            report(picture, message);
            all_read = false;
        }
    }
    return all_read;
}

constexpr const char* USAGE = "usage: pixfold-frames binary picture-list frames\n"
                              "       pixfold-frames header name picture-list header\n"
                              "       pixfold-frames c name picture-list source [placement]\n"
                              "       pixfold-frames incbin name picture-list frames source [placement]\n"
                              "       pixfold-frames packed name picture-list header source [--delay ms] [placement]\n"
                              "placement: --align bytes, --section name, --progmem (not for packed)\n";

}  // namespace
}  // namespace pixfold

int COMMAND_ENTRY_POINT(int argc, pixfold::NativeChar* argv[])
{
    using namespace pixfold;
    if (!prepare_standard_streams()) {
        return failed;
    }
    Arguments arguments;
    if (!read_arguments({argv, static_cast<std::size_t>(argc > 0 ? argc : 0)}, arguments)) {
        (void)std::fputs(USAGE, stderr);
        return usage;
    }

    std::vector<std::string> pictures;
    if (!read_list(arguments.list, pictures)) {
        report(utf8_from_path(arguments.list), "cannot read the picture list");
        return failed;
    }

    pixfold::FrameNames names;
    pixfold::PackedNames packed_names;
    const std::string maker = "pixfold_add_frames(" + arguments.name + ")";
    if (arguments.step == Step::packed) {
        packed_names = pixfold::name_packed(arguments.name);
        if (packed_names.status != pixfold::NamingStatus::ok) {
            report("pixfold-frames", packed_names.refusal);
            return failed;
        }
    } else if (arguments.step != Step::binary && !name_pictures(arguments.name, pictures, names)) {
        return failed;
    }
    if (arguments.step == Step::header) {
        return write_text(arguments.output, pixfold::library_header(names, maker), "header") ? done : failed;
    }
    if (arguments.step == Step::incbin) {
        const std::string text =
            pixfold::incbin_source(names, maker, arguments.placement, utf8_from_path(arguments.frames));
        return write_text(arguments.output, text, "C file") ? done : failed;
    }

    std::string frames;
    // Each picture as it was before it was first read.
    std::map<std::string, FileNote> notes;
    if (!convert_pictures(arguments.step, pictures, frames, notes)) {
        return failed;
    }
    if (arguments.step == Step::packed) {
        return write_packed(arguments, packed_names, maker, frames, pictures, notes) ? done : failed;
    }
    if (arguments.step == Step::c) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the frames' bytes, as the text takes them
        const std::span<const unsigned char> bytes{reinterpret_cast<const unsigned char*>(frames.data()),
                                                   frames.size()};
        frames = pixfold::library_source(names, maker, arguments.placement, bytes);
    }
    return write_frames(arguments.output, frames, pictures, notes) ? done : failed;
}

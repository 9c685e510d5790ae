// pixfold-frames binary|c <picture list> <output>
//
// The build step of pixfold_add_frames(): converts every picture named in the
// list (one a line, UTF-8, in the order of the frames) and writes all the
// frames to one file. A line is either the path of a BMP, converted as pixfold
// does, or the settings of a PNG picture, a tab and its path:
//   <threshold> <dithering> <fit> <invert 0|1> <rotate 0|1>\t<path>
// with the names pixprep takes (floyd-steinberg, fill, ...); the PNG is
// decoded and prepared as pixprep does, where pixfold was built with libpng.
// The frames file is:
//   binary  the frames one after the other, 2048 bytes each, for the
//           assembler's .incbin;
//   c       the body of a C initializer of unsigned char [count][2048], each
//           frame one string literal, which every C compiler takes and
//           compiles far faster than a list of numbers.
// A picture that cannot be read is reported as "<picture>: <pixfold's
// message>" on standard error, every such picture in turn; the status is then
// 1 and no output file is left, so the next build runs the step again rather
// than take an old frame. The output is written under another name and
// renamed into place, so an interrupted step leaves no half-written file.
// The arguments are taken in the system's own form, so that on Windows the
// list and the output may lie in a folder of any language.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "pixfold/convert.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"
#include "pixfold/setting_names.hpp"
#include "file_io.hpp"
#include "platform.hpp"
#ifdef PIXFOLD_FRAMES_PNG
#include "png_reading.hpp"
#include "png_picture.hpp"
#endif

namespace {

using pixfold::DISPLAY_IMAGE_SIZE;
using pixfold::DisplayImage;
using pixfold::SourceBlock;

enum Status { Done = 0, Failed = 1, Usage = 2 };

enum class Format { Binary, C };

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

// The index of `word` among `names`, or names.size() when it is none of them.
template <std::size_t N>
std::size_t index_of(const std::array<const char*, N>& names, std::string_view word)
{
    return static_cast<std::size_t>(
        std::find_if(names.begin(), names.end(), [word](const char* name) { return word == name; }) - names.begin());
}

// The settings of a PNG line, or false when they are not five known words:
// threshold, dithering, fit, invert and rotation, as pixfold_add_frames()
// writes them, one space apart.
bool read_settings(std::string_view text, pixfold::PrepareOptions& options)
{
    std::array<std::string_view, 5> words{};
    for (std::string_view& word : words) {
        const std::size_t end = std::min(text.find(' '), text.size());
        word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    unsigned threshold = 256;
    const auto [end, error] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), threshold);
    const std::size_t dithering = index_of(pixfold::DITHERING_NAMES, words[1]);
    const std::size_t fit = index_of(pixfold::FIT_NAMES, words[2]);
    const auto is_flag = [](std::string_view word) { return word == "0" || word == "1"; };
    if (!text.empty() || error != std::errc{} || end != words[0].data() + words[0].size() || threshold > 255 ||
        dithering == pixfold::DITHERING_NAMES.size() || fit == pixfold::FIT_NAMES.size() || !is_flag(words[3]) ||
        !is_flag(words[4])) {
        return false;
    }
    options.tone.threshold = static_cast<std::uint8_t>(threshold);
    options.tone.dithering = static_cast<pixfold::Dithering>(dithering);
    options.fit = static_cast<pixfold::Fit>(fit);
    options.tone.invert = words[3] == "1";
    options.tone.rotate_180 = words[4] == "1";
    return true;
}

// A PNG picture decoded and prepared as pixprep does it, with pixprep's
// words for what is wrong.
const char* prepare_png(const std::string& picture, const std::string& settings, DisplayImage& frame)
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
    const PngFile file = read_png_file(input);
    (void)std::fclose(input);
    switch (file.status) {
    case PngFileStatus::read: break;
    case PngFileStatus::cannot_read: return "cannot read the picture";
    case PngFileStatus::too_large: return "file too large: a PNG file pixprep reads holds at most 1 GiB";
    case PngFileStatus::out_of_memory: return "not enough memory to read the file";
    }
    const DecodedPng png = decode_png(content_of(file));
    switch (png.status) {
    case PngStatus::ok: break;
    case PngStatus::not_png: return "not a PNG file";
    case PngStatus::truncated: return "truncated PNG file";
    case PngStatus::damaged: return "damaged PNG file";
    case PngStatus::too_large: return "picture too large";
    case PngStatus::out_of_memory: return "not enough memory for its pixels";
    }
    pixfold::LitPicture lit;
    if (pixfold::prepare_picture(rgba_picture(png), options, lit) != pixfold::PrepareStatus::ok) {
        return "the picture cannot be prepared";
    }
    frame = pixfold::frame_of(lit);
    return nullptr;
#else
    (void)picture;
    (void)frame;
    return "PNG pictures need a pixfold built with libpng";
#endif
}

// One frame as lines of a C string literal, 32 bytes a line. Every byte is a
// three-digit octal escape, which no following character can extend.
void append_c_literal(const DisplayImage& frame, std::string& text)
{
    constexpr std::size_t BYTES_PER_LINE = 32;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (i % BYTES_PER_LINE == 0) {
            text += "    \"";
        }
        const unsigned value = frame[i];
        text += '\\';
        text += static_cast<char>('0' + ((value >> 6) & 7));
        text += static_cast<char>('0' + ((value >> 3) & 7));
        text += static_cast<char>('0' + (value & 7));
        if (i % BYTES_PER_LINE == BYTES_PER_LINE - 1) {
            text += "\"\n";
        }
    }
    text += "    ,\n";
}

// The output replaced whole, or left as it was.
bool write_whole(const NativeChar* path, std::string_view bytes)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the frames' bytes, as the write takes them
    return write_file(path, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}) == FileStatus::done;
}

int fail_removing(const NativeChar* output)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(output), ignored);
    return Failed;
}

}  // namespace

int COMMAND_ENTRY_POINT(int argc, NativeChar* argv[])
{
    if (!prepare_standard_streams()) {
        return Failed;
    }
    if (argc != 4 || (!argument_is(argv[1], "binary") && !argument_is(argv[1], "c"))) {
        (void)std::fputs("usage: pixfold-frames binary|c picture-list output\n", stderr);
        return Usage;
    }
    const Format format = argument_is(argv[1], "binary") ? Format::Binary : Format::C;
    const NativeChar* output = argv[3];

    std::vector<std::string> pictures;
    if (!read_list(argv[2], pictures)) {
        report(utf8_from_path(argv[2]), "cannot read the picture list");
        return fail_removing(output);
    }

    std::string frames;
    frames.reserve(pictures.size() * (format == Format::Binary ? DISPLAY_IMAGE_SIZE : 4 * DISPLAY_IMAGE_SIZE + 512));
    bool all_read = true;
    SourceBlock source_block{};
    DisplayImage frame{};
    for (const std::string& line : pictures) {
        const std::size_t tab = line.find('\t');
        const std::string picture = tab == std::string::npos ? line : line.substr(tab + 1);
        const char* message = nullptr;
        if (tab != std::string::npos) {
            message = prepare_png(picture, line.substr(0, tab), frame);
        } else if ((message = read_picture(picture, source_block)) == nullptr) {
            pixfold::convert_to_pages(source_block, frame);
        }
        if (message != nullptr) {
            report(picture, message);
            all_read = false;
            continue;
        }
        if (format == Format::Binary) {
            frames.append(frame.begin(), frame.end());
        } else {
            append_c_literal(frame, frames);
        }
    }
    if (!all_read) {
        return fail_removing(output);
    }
    if (!write_whole(output, frames)) {
        report(utf8_from_path(output), "cannot write the frames");
        return fail_removing(output);
    }
    return Done;
}

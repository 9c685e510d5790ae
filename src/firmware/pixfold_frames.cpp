// pixfold-frames binary|c <picture list> <output>
//
// The build step of pixfold_add_frames(): converts every picture named in the
// list (one path a line, UTF-8, in the order of the frames) as pixfold does,
// and writes all the frames to one file:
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
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "pixfold/convert.hpp"
#include "pixfold/layout.hpp"
#include "platform.hpp"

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
    OutputFile output;
    if (!open_output(path, output)) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), output.stream) == bytes.size();
    return finish_output(output, written);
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
    for (const std::string& picture : pictures) {
        if (const char* message = read_picture(picture, source_block)) {
            report(picture, message);
            all_read = false;
            continue;
        }
        pixfold::convert_to_pages(source_block, frame);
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

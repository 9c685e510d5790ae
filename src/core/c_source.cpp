#include "pixfold/c_source.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstddef>
#include <vector>

#include "pixfold/layout.hpp"

namespace pixfold {

namespace {

// Digits of a number, as no C library call is there to write them (the page
// has none).
std::string decimal(std::uint64_t value)
{
    std::array<char, 20> digits{};
    auto* start = digits.end();
    do {
        *--start = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return {start, digits.end()};
}

std::string made_by(const FrameNames& names, std::string_view maker)
{
    std::string text = "/* Made by ";
    text += maker;
    text += " from " + decimal(names.frames) + (names.frames == 1 ? " picture" : " pictures");
    text += "; do not edit. */\n";
    return text;
}

// The guard and the refusal of each of `defined` that another header has
// defined already, then the array's name defined as itself: what every
// header begins with, after its first line. `rename` says what to rename.
std::string guarded_names(const std::string& guard, const std::string& array, std::span<const std::string> defined,
                          std::string_view maker, std::string_view rename)
{
    std::string text = "#ifndef " + guard + "\n#define " + guard + "\n\n";
    text += "/* Each name once in a program: one that another header defines already stops\n"
            "   the compiler here, where both headers meet. */\n";
    const auto refuse_defined = [&](const std::string& name) {
        text += "#if defined(" + name + ")\n#error \"";
        text += maker;
        text += " defines " + name + ", which another header defines already: rename ";
        text += rename;
        text += "\"\n#endif\n";
    };
    refuse_defined(array);
    for (const std::string& name : defined) {
        refuse_defined(name);
    }
    text += "#define " + array + " " + array + "\n\n";
    return text;
}

// The guard, the refusal of names defined already, the index constants and
// the count: what every header of frames begins with.
std::string header_names(const FrameNames& names, std::string_view maker)
{
    std::string text = made_by(names, maker);
    std::vector<std::string> defined{names.count};
    std::transform(names.constants.begin(), names.constants.end(), std::back_inserter(defined),
                   [](const FrameConstant& constant) { return constant.name; });
    text += guarded_names(names.guard, names.array, defined, maker, "a picture or the array");
    for (const FrameConstant& constant : names.constants) {
        text += "#define " + constant.name + " " + decimal(constant.index) + "\n";
    }
    text += "#define " + names.count + " " + decimal(names.frames) + "\n";
    return text;
}

// The frames as string literals, 32 bytes a line, a comma after each frame.
// Every byte is a three-digit octal escape, which no following character
// can extend.
void append_literals(std::span<const unsigned char> frames, std::string& text)
{
    constexpr std::size_t BYTES_PER_LINE = 32;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i % BYTES_PER_LINE == 0) {
            text += "    \"";
        }
        const unsigned value = frames[i];
        text += '\\';
        text += static_cast<char>('0' + ((value >> 6) & 7));
        text += static_cast<char>('0' + ((value >> 3) & 7));
        text += static_cast<char>('0' + (value & 7));
        if (i % BYTES_PER_LINE == BYTES_PER_LINE - 1) {
            text += "\"\n";
        }
        if (i % DISPLAY_IMAGE_SIZE == DISPLAY_IMAGE_SIZE - 1) {
            text += "    ,\n";
        }
    }
}

// The bytes as lists of numbers, which C++ takes as well as C (C++ takes no
// string literal that fills an array without its final NUL); in braces for
// each frame where they are `frames` of an array of frames.
void append_numbers(std::span<const unsigned char> bytes, bool frames, std::string& text)
{
    constexpr std::size_t BYTES_PER_LINE = 16;
    constexpr std::string_view HEX = "0123456789abcdef";
    const std::string_view indent = frames ? "        0x" : "    0x";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (frames && i % DISPLAY_IMAGE_SIZE == 0) {
            text += "    {\n";
        }
        text += i % BYTES_PER_LINE == 0 ? indent : " 0x";
        text += HEX[bytes[i] >> 4];
        text += HEX[bytes[i] & 15];
        text += ',';
        if (i % BYTES_PER_LINE == BYTES_PER_LINE - 1 || (!frames && i + 1 == bytes.size())) {
            text += '\n';
        }
        if (frames && i % DISPLAY_IMAGE_SIZE == DISPLAY_IMAGE_SIZE - 1) {
            text += "    },\n";
        }
    }
}

std::string progmem_choice()
{
    return "#if defined(__AVR__) && !defined(PIXFOLD_FRAMES_PROGMEM)\n"
           "#define PIXFOLD_FRAMES_PROGMEM __attribute__((__progmem__))\n"
           "#endif\n"
           "#ifndef PIXFOLD_FRAMES_PROGMEM\n"
           "#define PIXFOLD_FRAMES_PROGMEM\n"
           "#endif\n";
}

// ALIGN and SECTION as each family of compilers spells them, in the macros
// PIXFOLD_FRAMES_BEFORE and PIXFOLD_FRAMES_AFTER around the declarator.
std::string placement_macros(std::string_view maker, const FramesPlacement& placement)
{
    std::string text;
    if (placement.align != 0 || !placement.section.empty()) {
        const std::string align = decimal(placement.align);
        std::string section = "\"";
        section += placement.section;
        section += '"';
        std::string gnu;
        std::string msvc;
        std::string msvc_section;
        std::string iar;
        std::string c11;
        if (placement.align != 0) {
            gnu = "aligned(" + align + ")";
            msvc += " __declspec(align(" + align + "))";
            iar += "#pragma data_alignment = " + align + "\n";
            c11 = "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\n"
                  "#define PIXFOLD_FRAMES_BEFORE _Alignas(" + align + ")\n";
        }
        if (!placement.section.empty()) {
            gnu += gnu.empty() ? "" : ", ";
            gnu += "section(" + section + ")";
            msvc += " __declspec(allocate(" + section + "))";
            msvc_section = "#pragma section(" + section + ", read)\n";
            iar += "#pragma location = " + section + "\n";
            c11.clear();  // C11 names no section
        }
        text += "#if defined(__GNUC__) || defined(__clang__) || defined(__ARMCC_VERSION)\n"
                "#define PIXFOLD_FRAMES_AFTER __attribute__((" + gnu + "))\n"
                "#elif defined(_MSC_VER)\n" + msvc_section + "#define PIXFOLD_FRAMES_BEFORE" + msvc + "\n"
                "#elif defined(__IAR_SYSTEMS_ICC__)\n" + iar + c11 + "#else\n#error \"";
        text += maker;
        text += ": ALIGN or SECTION is not spelt for this compiler\"\n#endif\n";
    }
    if (placement.progmem) {
        text += "#if defined(__AVR__)\n#define PIXFOLD_FRAMES_PROGMEM __attribute__((__progmem__))\n#endif\n";
    }
    text += "#ifndef PIXFOLD_FRAMES_BEFORE\n#define PIXFOLD_FRAMES_BEFORE\n#endif\n"
            "#ifndef PIXFOLD_FRAMES_AFTER\n#define PIXFOLD_FRAMES_AFTER\n#endif\n"
            "#ifndef PIXFOLD_FRAMES_PROGMEM\n#define PIXFOLD_FRAMES_PROGMEM\n#endif\n";
    return text;
}

// A path as an assembler string inside a C string literal: backslashes and
// quotes escaped twice, every byte outside printable ASCII a C octal escape,
// so that the file is plain ASCII whatever the path.
std::string asm_quoted(std::string_view path)
{
    std::string text;
    for (const char c : path) {
        const auto value = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += R"(\\\\)";
        } else if (c == '"') {
            text += R"(\\\")";
        } else if (value < 32 || value > 126 || c == '?') {  // ? could begin a trigraph
            text += '\\';
            text += static_cast<char>('0' + (value >> 6));
            text += static_cast<char>('0' + ((value >> 3) & 7));
            text += static_cast<char>('0' + (value & 7));
        } else {
            text += c;
        }
    }
    return text;
}

std::string including_header(const FrameNames& names, std::string_view maker)
{
    return made_by(names, maker) + "#include \"" + names.array + ".h\"\n\n";
}

}  // namespace

std::string library_header(const FrameNames& names, std::string_view maker)
{
    return header_names(names, maker) +
           "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
           "/* One 2048-byte LCD frame per picture, in the order they were given. */\n"
           "extern const unsigned char " + names.array + "[" + names.count + "][2048];\n\n"
           "#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
}

std::string library_source(const FrameNames& names, std::string_view maker, const FramesPlacement& placement,
                           std::span<const unsigned char> frames)
{
    std::string text = including_header(names, maker) + placement_macros(maker, placement);
    text.reserve(text.size() + frames.size() * 4 + frames.size() / 8 + 256);
    text += "\nPIXFOLD_FRAMES_BEFORE const unsigned char " + names.array + "[" + names.count +
            "][2048] PIXFOLD_FRAMES_AFTER PIXFOLD_FRAMES_PROGMEM = {\n";
    append_literals(frames, text);
    text += "};\n";
    return text;
}

std::string incbin_source(const FrameNames& names, std::string_view maker, const FramesPlacement& placement,
                          std::string_view frames_path)
{
    const std::string& name = names.array;
    const std::string section =
        placement.section.empty() ? ".rodata." + name : std::string(placement.section);
    std::string choose_section = "#define PIXFOLD_FRAMES_SECTION \"" + section + "\"\n";
    if (placement.progmem) {
        choose_section = "#if defined(__AVR__)\n#define PIXFOLD_FRAMES_SECTION \".progmem.data\"\n#else\n" +
                         choose_section + "#endif\n";
    }
    std::string text = including_header(names, maker);
    text += "#if !defined(__ELF__)\n"
            "#error \"these frames are built for ELF targets; configure with -DPIXFOLD_FRAMES_EMBED=C\"\n"
            "#endif\n" + choose_section + "\n"
            "/* The frames file, made by pixfold-frames, taken whole by the assembler. */\n"
            "__asm__(\n"
            "    \"\\t.pushsection \" PIXFOLD_FRAMES_SECTION \",\\\"a\\\",%progbits\\n\"\n";
    if (placement.align != 0) {
        text += "    \"\\t.balign " + decimal(placement.align) + "\\n\"\n";
    }
    text += "    \"\\t.globl " + name + "\\n\"\n"
            "    \"\\t.type " + name + ", %object\\n\"\n"
            "    \"\\t.size " + name + ", " + decimal(std::uint64_t{names.frames} * DISPLAY_IMAGE_SIZE) + "\\n\"\n"
            "    \"" + name + ":\\n\"\n"
            "    \"\\t.incbin \\\"" + asm_quoted(frames_path) + "\\\"\\n\"\n"
            "    \"\\t.popsection\\n\");\n";
    return text;
}

std::string standalone_header(const FrameNames& names, std::string_view maker, bool progmem,
                              std::span<const unsigned char> frames)
{
    std::string text = header_names(names, maker);
    text.reserve(text.size() + frames.size() * 6 + frames.size() / 2 + 1024);
    if (progmem) {
        text += "\n/* On AVR the frames stay in flash: read them with pgm_read_byte(&" + names.array +
                "[i][j]). */\n" + progmem_choice();
    }
    text += "\n/* One 2048-byte LCD frame per picture, in order. Defined here, static, so that\n"
            "   this header alone holds them: include it from one source file. */\n"
            "static const unsigned char " + names.array + "[" + names.count + "][2048]" +
            (progmem ? " PIXFOLD_FRAMES_PROGMEM" : "") + " = {\n";
    append_numbers(frames, true, text);
    text += "};\n\n#endif\n";
    return text;
}

namespace {

std::string packed_made_by(std::string_view maker, std::size_t frames)
{
    std::string text = "/* Made by ";
    text += maker;
    text += " from " + decimal(frames) + (frames == 1 ? " frame" : " frames");
    text += "; do not edit. */\n";
    return text;
}

// The guard, the refusal of names defined already, the size and the count.
std::string packed_names(const PackedNames& names, std::string_view maker, std::size_t frames, std::size_t size)
{
    const std::vector<std::string> defined{names.size, names.count};
    return packed_made_by(maker, frames) + guarded_names(names.guard, names.array, defined, maker, "the array") +
           "#define " + names.size + " " + decimal(size) + "\n#define " + names.count + " " + decimal(frames) + "\n";
}

std::string how_to_play(const PackedNames& names)
{
    return "/* The frames as a packed animation, for pixfold's player (pixfold_player.h):\n"
           "   pixfold_player_open(&player, " + names.array + ", " + names.size + "), then\n"
           "   pixfold_player_next(&player, frame) for each frame in turn. */\n";
}

}  // namespace

std::string packed_library_header(const PackedNames& names, std::string_view maker, std::size_t frames,
                                  std::span<const unsigned char> stream)
{
    return packed_names(names, maker, frames, stream.size()) + "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n" +
           how_to_play(names) + "extern const unsigned char " + names.array + "[" + names.size + "];\n\n" +
           "#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
}

std::string packed_library_source(const PackedNames& names, std::string_view maker, std::size_t frames,
                                  const FramesPlacement& placement, std::span<const unsigned char> stream)
{
    FramesPlacement in_data_memory = placement;
    in_data_memory.progmem = false;
    std::string text = packed_made_by(maker, frames) + "#include \"" + names.array + ".h\"\n\n" +
                       placement_macros(maker, in_data_memory);
    text.reserve(text.size() + stream.size() * 6 + stream.size() / 4 + 256);
    text += "\nPIXFOLD_FRAMES_BEFORE const unsigned char " + names.array + "[" + names.size +
            "] PIXFOLD_FRAMES_AFTER PIXFOLD_FRAMES_PROGMEM = {\n";
    append_numbers(stream, false, text);
    text += "};\n";
    return text;
}

// The page's, which calls it from outside src/.
// cppcheck-suppress unusedFunction
std::string packed_standalone_header(const PackedNames& names, std::string_view maker, std::size_t frames,
                                     std::span<const unsigned char> stream)
{
    std::string text = packed_names(names, maker, frames, stream.size());
    text.reserve(text.size() + stream.size() * 5 + stream.size() / 4 + 1024);
    text += '\n';
    text += how_to_play(names) +
            "/* Defined here, static, so that this header alone holds it: include it from\n"
            "   one source file. */\n"
            "static const unsigned char " + names.array + "[" + names.size + "] = {\n";
    append_numbers(stream, false, text);
    text += "};\n\n#endif\n";
    return text;
}

}  // namespace pixfold

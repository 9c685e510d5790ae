// pixprep reading C arrays and hex dumps as a process: the exact frames they
// hold, turned and inverted by a pixel model of the settings; every C text
// the project writes read back to its frames; and each kind of fault with
// its exact message, status and the folder left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folder_snapshot.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/layout.hpp"
#include "pixprep_command.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

using Frames = std::string;  // 2048 bytes a frame, one after another

Frames sample_frames(std::size_t count, std::uint32_t seed)
{
    Frames frames(count * pixfold::DISPLAY_IMAGE_SIZE, '\0');
    for (char& byte : frames) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 23);
    }
    return frames;
}

// The frames as a C text in the style of the common converters: a comment,
// PROGMEM, an array for each frame, and an array of pointers to them.
std::string converter_style(const Frames& frames)
{
    std::string text = "// 'logo', 256x64px\n#include <avr/pgmspace.h>\n";
    static const char* const HEX = "0123456789ABCDEF";
    const std::size_t count = frames.size() / pixfold::DISPLAY_IMAGE_SIZE;
    for (std::size_t frame = 0; frame < count; ++frame) {
        text += "const unsigned char bitmap_" + std::to_string(frame) + " [] PROGMEM = {\n";
        for (std::size_t i = 0; i < pixfold::DISPLAY_IMAGE_SIZE; ++i) {
            const auto byte = static_cast<unsigned char>(frames[frame * pixfold::DISPLAY_IMAGE_SIZE + i]);
            text += std::string("0x") + HEX[byte >> 4] + HEX[byte & 15] + (i % 16 == 15 ? ",\n" : ", ");
        }
        text += "};\n";
    }
    text += "/* Array of all bitmaps */\nconst unsigned char* bitmap_allArray[" + std::to_string(count) + "] = {\n";
    for (std::size_t frame = 0; frame < count; ++frame) {
        text += "\tbitmap_" + std::to_string(frame) + ",\n";
    }
    return text + "};\n";
}

// The frames as `xxd -p` writes them: 30 bytes a line of bare hex digits.
std::string plain_dump(const Frames& frames)
{
    std::string text;
    static const char* const HEX = "0123456789abcdef";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto byte = static_cast<unsigned char>(frames[i]);
        text += std::string{HEX[byte >> 4], HEX[byte & 15]};
        if (i % 30 == 29) {
            text += '\n';
        }
    }
    return text + "\n";
}

// The pixel model: pixel (x, y) of a frame is bit y % 8 of byte
// 256 * (y / 8) + x, a set bit lit.
bool pixel(const Frames& frames, std::size_t frame, int x, int y)
{
    const std::size_t at = frame * pixfold::DISPLAY_IMAGE_SIZE + 256 * static_cast<std::size_t>(y / 8) +
                           static_cast<std::size_t>(x);
    return ((static_cast<unsigned char>(frames[at]) >> (y % 8)) & 1) != 0;
}

void set_pixel(Frames& frames, std::size_t frame, int x, int y, bool lit)
{
    const std::size_t at = frame * pixfold::DISPLAY_IMAGE_SIZE + 256 * static_cast<std::size_t>(y / 8) +
                           static_cast<std::size_t>(x);
    const auto bit = static_cast<unsigned char>(1u << (y % 8));
    const auto byte = static_cast<unsigned char>(frames[at]);
    frames[at] = static_cast<char>(lit ? byte | bit : byte & ~bit);
}

struct Turn {
    bool rotate_180 = false;
    bool mirror = false;
    bool flip = false;
    bool invert = false;
};

// Each step on its own, in the order the settings give: the turn, the
// mirror, the flip, the inversion.
Frames turned(const Frames& frames, const Turn& turn)
{
    Frames out = frames;
    const std::size_t count = frames.size() / pixfold::DISPLAY_IMAGE_SIZE;
    const auto step = [&](auto source_of) {
        const Frames before = out;
        for (std::size_t frame = 0; frame < count; ++frame) {
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const auto [sx, sy, flipped] = source_of(x, y);
                    set_pixel(out, frame, x, y, pixel(before, frame, sx, sy) != flipped);
                }
            }
        }
    };
    struct Source {
        int x;
        int y;
        bool inverted;
    };
    if (turn.rotate_180) {
        step([](int x, int y) { return Source{255 - x, 63 - y, false}; });
    }
    if (turn.mirror) {
        step([](int x, int y) { return Source{255 - x, y, false}; });
    }
    if (turn.flip) {
        step([](int x, int y) { return Source{x, 63 - y, false}; });
    }
    if (turn.invert) {
        step([](int x, int y) { return Source{x, y, true}; });
    }
    return out;
}

const Frames TWO = sample_frames(2, 7);
const Frames ONE = sample_frames(1, 99);

void lay_out_texts(const WorkFolder& folder)
{
    write_whole_file(folder.path("frames.c"), converter_style(TWO));
    write_whole_file(folder.path("frame.txt"), plain_dump(ONE));
    write_whole_file(folder.path("old.lcd"), std::string(100, 'x'));
    std::string short_text = "static const unsigned char x[] = {\n";
    for (int i = 0; i < 2047; ++i) {
        short_text += "0,";
    }
    write_whole_file(folder.path("short.h"), short_text + "\n};\n");
    write_whole_file(folder.path("bad.h"), "// frames\nconst uint8_t f[] = {\n  0x00, 0xZZ,\n};\n");
    write_whole_file(folder.path("open.c"), "= { 0x00, /* the rest\n\n");
    write_whole_file(folder.path("notes.txt"), "Shopping: bread, milk.\n");
    write_whole_file(folder.path("data.bin"), std::string("\x01\x02\x03", 3) + std::string(3000, 'a'));
}

struct TextCase {
    const char* name;
    std::vector<std::string> arguments;  // "$/" the work folder
    std::string standard_error;
    int exit_status;
    const char* written = nullptr;  // the file left holding `frames` turned by `turn`
    const Frames* frames = nullptr;
    Turn turn = {};
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PixprepText : public testing::TestWithParam<TextCase> {};

TEST_P(PixprepText, DoesExactlyWhatItShould)
{
    const TextCase& c = GetParam();
    const WorkFolder folder;
    lay_out_texts(folder);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(in_folder(argument, folder));
    }
    FolderSnapshot expected = snapshot(folder.path());
    if (c.written != nullptr) {
        expected[c.written] = turned(*c.frames, c.turn);
    }
    const CommandResult result = pixprep(arguments);
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error, in_folder(c.standard_error, folder));
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(snapshot(folder.path()), expected);
}

const TextCase TEXT_CASES[] = {
    {"ConverterStyleC", {"$/frames.c", "$/new.lcd"}, "", 0, "new.lcd", &TWO},
    {"PlainHexDump", {"$/frame.txt", "$/new.lcd"}, "", 0, "new.lcd", &ONE},
    {"Inverted", {"-i", "$/frames.c", "$/new.lcd"}, "", 0, "new.lcd", &TWO, {false, false, false, true}},
    {"Turned", {"--rotate-180", "$/frame.txt", "$/new.lcd"}, "", 0, "new.lcd", &ONE, {true, false, false, false}},
    {"MirroredAndFlipped", {"--mirror", "--flip", "$/frames.c", "$/new.lcd"}, "", 0, "new.lcd", &TWO,
     {false, true, true, false}},
    {"RotatedBy180", {"--rotate", "180", "$/frame.txt", "$/new.lcd"}, "", 0, "new.lcd", &ONE,
     {true, false, false, false}},
    {"EveryTurnAndInverted", {"--rotate-180", "--mirror", "--flip", "-i", "$/frames.c", "$/new.lcd"}, "", 0,
     "new.lcd", &TWO, {true, true, true, true}},
    // A frame is exact: the picture's settings have nothing to act on.
    {"PictureSettingsChangeNothing",
     {"-t", "3", "--dither", "atkinson", "--fit", "fill", "--background", "black", "$/frame.txt", "$/new.lcd"}, "",
     0, "new.lcd", &ONE},
    {"ReplacesAnOlderOutput", {"$/frame.txt", "$/old.lcd"}, "", 0, "old.lcd", &ONE},

    {"TwoFramesAreNoBitmap", {"$/frames.c", "$/new.bmp"}, "pixprep: $/frames.c: 2 frames, where a BMP holds one: write an .lcd file\n", 3},
    {"NoQuarterTurn", {"--rotate", "90", "$/frames.c", "$/old.lcd"},
     "pixprep: $/frames.c: exact frames cannot be turned by 90 or 270 degrees: give --rotate 0 or 180\n", 3},
    {"NotWholeFrames", {"$/short.h", "$/old.lcd"}, "pixprep: $/short.h: holds 2047 bytes, not a whole number of 2048-byte frames\n", 3},
    {"NotAByte", {"$/bad.h", "$/old.lcd"}, "pixprep: $/bad.h: line 3: `0xZZ` is not a byte\n", 3},
    {"CommentNotClosed", {"$/open.c", "$/old.lcd"}, "pixprep: $/open.c: line 1: the comment begun here is not closed\n", 3},
    {"TextOfNoFrames", {"$/notes.txt", "$/old.lcd"},
     "pixprep: $/notes.txt: not a PNG, JPEG, GIF, WebP or BMP file, nor a C array or hex dump of frames\n", 3},
    {"BinaryIsNoText", {"$/data.bin", "$/old.lcd"}, "pixprep: $/data.bin: not a PNG, JPEG, GIF, WebP or BMP file\n", 3},
};

INSTANTIATE_TEST_SUITE_P(Table, PixprepText, testing::ValuesIn(TEXT_CASES),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// pixprep's own header, of one frame and of an animation's frames, reads back
// to the frames it was made from, and so does pixfold_add_frames' C file.
TEST(PixprepText, ReadsBackTheCTheProjectWrites)
{
    const WorkFolder folder;
    lay_out_texts(folder);
    // One frame: a BMP of pixfold's shape, made into a header and back.
    pixfold::DisplayImage frame{};
    std::copy(ONE.begin(), ONE.end(), frame.begin());
    pixfold::SourceBlock bitmap{};
    pixfold::convert_to_bitmap(frame, bitmap);
    write_whole_file(folder.path("one.bmp"), {bitmap.begin(), bitmap.end()});
    for (const auto& [from, header] : std::vector<std::pair<std::string, std::string>>{
             {"one.bmp", "one.h"}, {"frames.c", "two.h"}}) {
        SCOPED_TRACE(from);
        CommandResult result = pixprep({folder.path(from), folder.path(header)});
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        result = pixprep({folder.path(header), folder.path(header + ".lcd")});
        EXPECT_EQ(result.standard_error, "");
        ASSERT_EQ(result.exit_status, 0);
        EXPECT_EQ(read_whole_file(folder.path(header + ".lcd")), from == "one.bmp" ? ONE : TWO);
    }

    write_whole_file(folder.path("list"), folder.path("one.bmp") + "\n" + folder.path("one.bmp") + "\n");
    for (const std::vector<std::string>& placement :
         {std::vector<std::string>{}, std::vector<std::string>{"--align", "4", "--section", ".frames", "--progmem"}}) {
        const CommandResult made = run_command(own_program(PIXFOLD_FRAMES_COMMAND) +
                                               (std::vector<std::string>{"c", "menu", folder.path("list"),
                                                                         folder.path("menu.c")} +
                                                placement));
        ASSERT_EQ(made.exit_status, 0) << made.standard_error;
        const CommandResult result = pixprep({folder.path("menu.c"), folder.path("menu.lcd")});
        EXPECT_EQ(result.standard_error, "");
        ASSERT_EQ(result.exit_status, 0);
        EXPECT_EQ(read_whole_file(folder.path("menu.lcd")), ONE + ONE);
    }
}

// Standard input is told as a text by its first bytes too.
TEST(PixprepText, ReadsATextFromStandardInput)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "no POSIX shell to give it standard input";
    }
    const WorkFolder folder;
    lay_out_texts(folder);
    const CommandResult result = run_command(shell_script("file=$1; shift; \"$@\" < \"$file\"") +
                                             (std::vector<std::string>{folder.path("frame.txt")} +
                                              own_program(PIXPREP_COMMAND) +
                                              std::vector<std::string>{"-", folder.path("new.lcd")}));
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("new.lcd")), ONE);
}

}  // namespace

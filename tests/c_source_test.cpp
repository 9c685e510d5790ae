#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixfold/c_source.hpp"
#include "pixfold/layout.hpp"

using namespace pixfold;

namespace {

FrameNames menu_names()
{
    const NamedPicture pictures[] = {{"a.bmp", "a"}, {"b.bmp", "b"}, {"a.bmp", "a"}};
    return name_frames("menu", pictures);
}

const std::string MENU_NAMES = "/* Made by maker from 3 pictures; do not edit. */\n"
                               "#ifndef PIXFOLD_FRAMES_MENU_H\n"
                               "#define PIXFOLD_FRAMES_MENU_H\n"
                               "\n"
                               "/* Each name once in a program: one that another header defines already stops\n"
                               "   the compiler here, where both headers meet. */\n"
                               "#if defined(menu)\n"
                               "#error \"maker defines menu, which another header defines already: rename a "
                               "picture or the array\"\n"
                               "#endif\n"
                               "#if defined(MENU_COUNT)\n"
                               "#error \"maker defines MENU_COUNT, which another header defines already: rename a "
                               "picture or the array\"\n"
                               "#endif\n"
                               "#if defined(MENU_A)\n"
                               "#error \"maker defines MENU_A, which another header defines already: rename a "
                               "picture or the array\"\n"
                               "#endif\n"
                               "#if defined(MENU_B)\n"
                               "#error \"maker defines MENU_B, which another header defines already: rename a "
                               "picture or the array\"\n"
                               "#endif\n"
                               "#define menu menu\n"
                               "\n"
                               "#define MENU_A 0\n"
                               "#define MENU_B 1\n"
                               "#define MENU_COUNT 3\n";

TEST(CSource, LibraryHeader)
{
    EXPECT_EQ(library_header(menu_names(), "maker"), MENU_NAMES +
                                                        "\n"
                                                        "#ifdef __cplusplus\n"
                                                        "extern \"C\" {\n"
                                                        "#endif\n"
                                                        "\n"
                                                        "/* One 2048-byte LCD frame per picture, in the order they "
                                                        "were given. */\n"
                                                        "extern const unsigned char menu[MENU_COUNT][2048];\n"
                                                        "\n"
                                                        "#ifdef __cplusplus\n"
                                                        "}\n"
                                                        "#endif\n"
                                                        "\n"
                                                        "#endif\n");
}

// Three frames: byte i of the first is i % 256, the second all 0xFF, the
// third all 0 but its last byte, 0x5A.
std::vector<unsigned char> three_frames()
{
    std::vector<unsigned char> frames(3 * DISPLAY_IMAGE_SIZE, 0);
    for (std::size_t i = 0; i < DISPLAY_IMAGE_SIZE; ++i) {
        frames[i] = static_cast<unsigned char>(i % 256);
        frames[DISPLAY_IMAGE_SIZE + i] = 0xFF;
    }
    frames.back() = 0x5A;
    return frames;
}

std::string repeated(std::string_view text, std::size_t times)
{
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

TEST(CSource, LibrarySourceHoldsEachFrameAsStringLiterals)
{
    const std::vector<unsigned char> frames = three_frames();
    const std::string text = library_source(menu_names(), "maker", {}, frames);
    const std::string head = "/* Made by maker from 3 pictures; do not edit. */\n"
                             "#include \"menu.h\"\n"
                             "\n"
                             "#ifndef PIXFOLD_FRAMES_BEFORE\n#define PIXFOLD_FRAMES_BEFORE\n#endif\n"
                             "#ifndef PIXFOLD_FRAMES_AFTER\n#define PIXFOLD_FRAMES_AFTER\n#endif\n"
                             "#ifndef PIXFOLD_FRAMES_PROGMEM\n#define PIXFOLD_FRAMES_PROGMEM\n#endif\n"
                             "\n"
                             "PIXFOLD_FRAMES_BEFORE const unsigned char menu[MENU_COUNT][2048] PIXFOLD_FRAMES_AFTER "
                             "PIXFOLD_FRAMES_PROGMEM = {\n";
    // A line is 32 bytes; the first frame's first line is bytes 0 to 31.
    const std::string first_line = "    \"\\000\\001\\002\\003\\004\\005\\006\\007\\010\\011\\012\\013\\014\\015"
                                   "\\016\\017\\020\\021\\022\\023\\024\\025\\026\\027\\030\\031\\032\\033\\034"
                                   "\\035\\036\\037\"\n";
    const std::string ones = "    \"" + repeated("\\377", 32) + "\"\n";
    const std::string zeros = "    \"" + repeated("\\000", 32) + "\"\n";
    const std::string last = "    \"" + repeated("\\000", 31) + "\\132\"\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(head.size(), first_line.size()), first_line);
    const std::string tail = repeated(ones, 64) + "    ,\n" + repeated(zeros, 63) + last + "    ,\n};\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.size(), head.size() + 3 * 64 * (7 + 4 * 32) + 3 * 6 + 3);
}

TEST(CSource, PlacementIsSpeltForEachCompiler)
{
    const std::vector<unsigned char> frames = three_frames();
    const std::string both = library_source(menu_names(), "m", {16, ".qspi", false}, frames);
    EXPECT_NE(both.find("#if defined(__GNUC__) || defined(__clang__) || defined(__ARMCC_VERSION)\n"
                        "#define PIXFOLD_FRAMES_AFTER __attribute__((aligned(16), section(\".qspi\")))\n"
                        "#elif defined(_MSC_VER)\n"
                        "#pragma section(\".qspi\", read)\n"
                        "#define PIXFOLD_FRAMES_BEFORE __declspec(align(16)) __declspec(allocate(\".qspi\"))\n"
                        "#elif defined(__IAR_SYSTEMS_ICC__)\n"
                        "#pragma data_alignment = 16\n"
                        "#pragma location = \".qspi\"\n"
                        "#else\n"
                        "#error \"m: ALIGN or SECTION is not spelt for this compiler\"\n"
                        "#endif\n"),
              std::string::npos);
    const std::string align = library_source(menu_names(), "m", {8, "", true}, frames);
    EXPECT_NE(align.find("#define PIXFOLD_FRAMES_AFTER __attribute__((aligned(8)))\n"
                         "#elif defined(_MSC_VER)\n"
                         "#define PIXFOLD_FRAMES_BEFORE __declspec(align(8))\n"
                         "#elif defined(__IAR_SYSTEMS_ICC__)\n"
                         "#pragma data_alignment = 8\n"
                         "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\n"
                         "#define PIXFOLD_FRAMES_BEFORE _Alignas(8)\n"
                         "#else\n"),
              std::string::npos);
    EXPECT_NE(align.find("#if defined(__AVR__)\n#define PIXFOLD_FRAMES_PROGMEM __attribute__((__progmem__))\n"
                         "#endif\n"),
              std::string::npos);
}

TEST(CSource, IncbinSourceQuotesAnyPath)
{
    const std::string text =
        incbin_source(menu_names(), "maker", {64, "", true}, "/b\\d/\"q\"/wh?t/caf\xc3\xa9\n/menu.frames");
    const std::string expected = "/* Made by maker from 3 pictures; do not edit. */\n"
                                 "#include \"menu.h\"\n"
                                 "\n"
                                 "#if !defined(__ELF__)\n"
                                 "#error \"these frames are built for ELF targets; configure with "
                                 "-DPIXFOLD_FRAMES_EMBED=C\"\n"
                                 "#endif\n"
                                 "#if defined(__AVR__)\n"
                                 "#define PIXFOLD_FRAMES_SECTION \".progmem.data\"\n"
                                 "#else\n"
                                 "#define PIXFOLD_FRAMES_SECTION \".rodata.menu\"\n"
                                 "#endif\n"
                                 "\n"
                                 "/* The frames file, made by pixfold-frames, taken whole by the assembler. */\n"
                                 "__asm__(\n"
                                 "    \"\\t.pushsection \" PIXFOLD_FRAMES_SECTION \",\\\"a\\\",%progbits\\n\"\n"
                                 "    \"\\t.balign 64\\n\"\n"
                                 "    \"\\t.globl menu\\n\"\n"
                                 "    \"\\t.type menu, %object\\n\"\n"
                                 "    \"\\t.size menu, 6144\\n\"\n"
                                 "    \"menu:\\n\"\n"
                                 "    \"\\t.incbin \\\"/b\\\\\\\\d/\\\\\\\"q\\\\\\\"/wh\\077t/caf\\303\\251\\012"
                                 "/menu.frames\\\"\\n\"\n"
                                 "    \"\\t.popsection\\n\");\n";
    EXPECT_EQ(text, expected);
}

TEST(CSource, StandaloneHeaderDefinesTheFramesAsNumbers)
{
    const std::vector<unsigned char> frames = three_frames();
    const std::string text = standalone_header(menu_names(), "maker", true, frames);
    const std::string head = MENU_NAMES +
                             "\n"
                             "/* On AVR the frames stay in flash: read them with pgm_read_byte(&menu[i][j]). */\n"
                             "#if defined(__AVR__) && !defined(PIXFOLD_FRAMES_PROGMEM)\n"
                             "#define PIXFOLD_FRAMES_PROGMEM __attribute__((__progmem__))\n"
                             "#endif\n"
                             "#ifndef PIXFOLD_FRAMES_PROGMEM\n"
                             "#define PIXFOLD_FRAMES_PROGMEM\n"
                             "#endif\n"
                             "\n"
                             "/* One 2048-byte LCD frame per picture, in order. Defined here, static, so that\n"
                             "   this header alone holds them: include it from one source file. */\n"
                             "static const unsigned char menu[MENU_COUNT][2048] PIXFOLD_FRAMES_PROGMEM = {\n"
                             "    {\n"
                             "        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, "
                             "0x0c, 0x0d, 0x0e, 0x0f,\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    const std::string ones = "        " + repeated("0xff, ", 15) + "0xff,\n";
    const std::string zeros = "        " + repeated("0x00, ", 15) + "0x00,\n";
    const std::string last = "        " + repeated("0x00, ", 15) + "0x5a,\n";
    const std::string tail =
        "    {\n" + repeated(ones, 128) + "    },\n    {\n" + repeated(zeros, 127) + last + "    },\n};\n\n#endif\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const std::string plain = standalone_header(menu_names(), "maker", false, frames);
    EXPECT_EQ(plain.find("PROGMEM"), std::string::npos);
    EXPECT_NE(plain.find("static const unsigned char menu[MENU_COUNT][2048] = {\n"), std::string::npos);
}

// A packed animation names only the array, its size and its count.
const std::string INTRO_NAMES = "/* Made by maker from 3 frames; do not edit. */\n"
                                "#ifndef PIXFOLD_FRAMES_INTRO_H\n"
                                "#define PIXFOLD_FRAMES_INTRO_H\n"
                                "\n"
                                "/* Each name once in a program: one that another header defines already stops\n"
                                "   the compiler here, where both headers meet. */\n"
                                "#if defined(intro)\n"
                                "#error \"maker defines intro, which another header defines already: rename the "
                                "array\"\n"
                                "#endif\n"
                                "#if defined(INTRO_SIZE)\n"
                                "#error \"maker defines INTRO_SIZE, which another header defines already: rename "
                                "the array\"\n"
                                "#endif\n"
                                "#if defined(INTRO_COUNT)\n"
                                "#error \"maker defines INTRO_COUNT, which another header defines already: rename "
                                "the array\"\n"
                                "#endif\n"
                                "#define intro intro\n"
                                "\n"
                                "#define INTRO_SIZE 35\n"
                                "#define INTRO_COUNT 3\n";

const std::string HOW_TO_PLAY = "/* The frames as a packed animation, for pixfold's player (pixfold_player.h):\n"
                                "   pixfold_player_open(&player, intro, INTRO_SIZE), then\n"
                                "   pixfold_player_next(&player, frame) for each frame in turn. */\n";

// 35 bytes: one whole line of literals or numbers and a part of one.
std::vector<unsigned char> stream_bytes()
{
    std::vector<unsigned char> stream(35);
    for (std::size_t i = 0; i < stream.size(); ++i) {
        stream[i] = static_cast<unsigned char>(i * 9);
    }
    return stream;
}

TEST(CSource, PackedLibraryHeaderGivesTheStreamsSize)
{
    const PackedNames names = name_packed("intro");
    ASSERT_EQ(names.status, NamingStatus::ok);
    EXPECT_EQ(packed_library_header(names, "maker", 3, stream_bytes()),
              INTRO_NAMES + "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n" + HOW_TO_PLAY +
                  "extern const unsigned char intro[INTRO_SIZE];\n\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n");
    EXPECT_EQ(name_packed("int").status, NamingStatus::keyword);
}

TEST(CSource, PackedLibrarySourceHoldsTheStreamAsNumbers)
{
    const std::string text = packed_library_source(name_packed("intro"), "maker", 3, {4, "", true}, stream_bytes());
    const std::string expected =
        "/* Made by maker from 3 frames; do not edit. */\n"
        "#include \"intro.h\"\n"
        "\n"
        "#if defined(__GNUC__) || defined(__clang__) || defined(__ARMCC_VERSION)\n"
        "#define PIXFOLD_FRAMES_AFTER __attribute__((aligned(4)))\n"
        "#elif defined(_MSC_VER)\n"
        "#define PIXFOLD_FRAMES_BEFORE __declspec(align(4))\n"
        "#elif defined(__IAR_SYSTEMS_ICC__)\n"
        "#pragma data_alignment = 4\n"
        "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\n"
        "#define PIXFOLD_FRAMES_BEFORE _Alignas(4)\n"
        "#else\n"
        "#error \"maker: ALIGN or SECTION is not spelt for this compiler\"\n"
        "#endif\n"
        "#ifndef PIXFOLD_FRAMES_BEFORE\n#define PIXFOLD_FRAMES_BEFORE\n#endif\n"
        "#ifndef PIXFOLD_FRAMES_AFTER\n#define PIXFOLD_FRAMES_AFTER\n#endif\n"
        "#ifndef PIXFOLD_FRAMES_PROGMEM\n#define PIXFOLD_FRAMES_PROGMEM\n#endif\n"
        "\n"
        "PIXFOLD_FRAMES_BEFORE const unsigned char intro[INTRO_SIZE] PIXFOLD_FRAMES_AFTER PIXFOLD_FRAMES_PROGMEM = {\n"
        "    0x00, 0x09, 0x12, 0x1b, 0x24, 0x2d, 0x36, 0x3f, 0x48, 0x51, 0x5a, 0x63, 0x6c, 0x75, 0x7e, 0x87,\n"
        "    0x90, 0x99, 0xa2, 0xab, 0xb4, 0xbd, 0xc6, 0xcf, 0xd8, 0xe1, 0xea, 0xf3, 0xfc, 0x05, 0x0e, 0x17,\n"
        "    0x20, 0x29, 0x32,\n"
        "};\n";
    // PROGMEM is left out: the player reads the stream as ordinary data.
    EXPECT_EQ(text, expected);
}

TEST(CSource, PackedStandaloneHeaderDefinesTheStreamAsNumbers)
{
    EXPECT_EQ(packed_standalone_header(name_packed("intro"), "maker", 3, stream_bytes()),
              INTRO_NAMES + "\n" + HOW_TO_PLAY +
                  "/* Defined here, static, so that this header alone holds it: include it from\n"
                  "   one source file. */\n"
                  "static const unsigned char intro[INTRO_SIZE] = {\n"
                  "    0x00, 0x09, 0x12, 0x1b, 0x24, 0x2d, 0x36, 0x3f, 0x48, 0x51, 0x5a, 0x63, 0x6c, 0x75, 0x7e, "
                  "0x87,\n"
                  "    0x90, 0x99, 0xa2, 0xab, 0xb4, 0xbd, 0xc6, 0xcf, 0xd8, 0xe1, 0xea, 0xf3, 0xfc, 0x05, 0x0e, "
                  "0x17,\n"
                  "    0x20, 0x29, 0x32,\n"
                  "};\n\n#endif\n");
}

}  // namespace

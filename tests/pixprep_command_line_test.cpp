// pixprep's command line read in this process, in the system's own form of
// arguments (wide characters on Windows): the output's kind from its name,
// where only ASCII letters match in either case, --format instead of it, and
// the complaints about options and operands, each naming the user's text.
// The messages as a user sees them are pixprep's process tests'.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "pixprep_options.hpp"

namespace {

using namespace pixfold;

// The same literal as a native string: bytes elsewhere, UTF-16 on Windows,
// where a \x escape names a Latin-1 letter's code point, as it names its byte
// in Latin-1 elsewhere.
#ifdef _WIN32
#define NATIVE(text) L##text
#else
#define NATIVE(text) text
#endif

using NativeText = std::basic_string<NativeChar>;

// `argument` is null for a complaint with none, else its text.
struct Complaint {
    const char* before;
    const NativeChar* argument;
    const char* after;
};

struct LineCase {
    const char* name;
    std::vector<const NativeChar*> arguments;
    Request request;
    // For Request::prepare: the kind, and the operands by their index among
    // the arguments.
    OutputKind kind = OutputKind::frame;
    std::size_t picture = 0;
    std::size_t output = 1;
    Complaint complaint = {"", nullptr, ""};
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const char* const NO_KIND = ": cannot tell the output's kind from its name: end it in .bmp, .lcd, .h or .pxa, or give --format";

class CommandLineCase : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineCase, ReadsWhatTheArgumentsSay)
{
    const LineCase& c = GetParam();
    const CommandLine line = read_command_line(c.arguments);
    ASSERT_EQ(line.request, c.request);
    if (c.request == Request::usage_error) {
        EXPECT_STREQ(line.error.before, c.complaint.before);
        EXPECT_STREQ(line.error.after, c.complaint.after);
        if (c.complaint.argument == nullptr) {
            EXPECT_EQ(line.error.argument, nullptr);
        } else {
            ASSERT_NE(line.error.argument, nullptr);
            EXPECT_EQ(NativeText(line.error.argument), NativeText(c.complaint.argument));
        }
    } else if (c.request == Request::prepare) {
        EXPECT_EQ(line.output_kind, c.kind);
        EXPECT_EQ(line.picture, c.arguments.at(c.picture));
        EXPECT_EQ(line.output, c.arguments.at(c.output));
    }
}

constexpr Request PREPARE = Request::prepare;
constexpr Request REFUSED = Request::usage_error;
constexpr OutputKind BITMAP = OutputKind::bitmap;
constexpr OutputKind FRAME = OutputKind::frame;
constexpr OutputKind C_HEADER = OutputKind::c_header;
constexpr OutputKind PACKED = OutputKind::packed;

const LineCase LINE_CASES[] = {
    // The output's name tells its kind, by its last extension in any case.
    {"Bmp", {NATIVE("in.png"), NATIVE("out.bmp")}, PREPARE, BITMAP},
    {"Lcd", {NATIVE("in.png"), NATIVE("out.lcd")}, PREPARE, FRAME},
    {"Header", {NATIVE("in.png"), NATIVE("out.h")}, PREPARE, C_HEADER},
    {"UpperCaseHeader", {NATIVE("in.png"), NATIVE("OUT.H")}, PREPARE, C_HEADER},
    {"Packed", {NATIVE("in.png"), NATIVE("out.Pxa")}, PREPARE, PACKED},
    {"PackedOfSeveralPictures", {NATIVE("a.png"), NATIVE("b.png"), NATIVE("out.pxa")}, PREPARE, PACKED, 0, 2},
    {"UpperCaseBmp", {NATIVE("in.png"), NATIVE("OUT.BMP")}, PREPARE, BITMAP},
    {"MixedCaseBmp", {NATIVE("in.png"), NATIVE("out.bMp")}, PREPARE, BITMAP},
    {"MixedCaseLcd", {NATIVE("in.png"), NATIVE("out.Lcd")}, PREPARE, FRAME},
    {"LastExtensionCounts", {NATIVE("in.png"), NATIVE("out.bmp.lcd")}, PREPARE, FRAME},
    {"PathWithFolders", {NATIVE("in.png"), NATIVE("../frames/out.bmp")}, PREPARE, BITMAP},

    // Names that tell no kind.
    {"NoExtension", {NATIVE("in.png"), NATIVE("out")}, REFUSED, {}, 0, 1, {"", NATIVE("out"), NO_KIND}},
    {"EmptyExtension", {NATIVE("in.png"), NATIVE("out.")}, REFUSED, {}, 0, 1, {"", NATIVE("out."), NO_KIND}},
    {"OtherExtension", {NATIVE("in.png"), NATIVE("out.png")}, REFUSED, {}, 0, 1, {"", NATIVE("out.png"), NO_KIND}},
    {"LongerExtension", {NATIVE("in.png"), NATIVE("out.bmpx")}, REFUSED, {}, 0, 1, {"", NATIVE("out.bmpx"), NO_KIND}},
    {"ShorterExtension", {NATIVE("in.png"), NATIVE("out.bm")}, REFUSED, {}, 0, 1, {"", NATIVE("out.bm"), NO_KIND}},
    {"ExtensionOfTheFolder", {NATIVE("in.png"), NATIVE("out.bmp/frame")}, REFUSED, {}, 0, 1,
     {"", NATIVE("out.bmp/frame"), NO_KIND}},
    // Letters outside ASCII whose low seven bits spell bmp or lcd: â í ð and
    // ì ã ä (Latin-1 bytes here, UTF-16 on Windows), and Ţ ŭ Ű and Ŭ ţ Ť,
    // whose UTF-16 units (0x0162 ...) do so on Windows.
    {"LatinOneLettersLikeBmp", {NATIVE("in.png"), NATIVE("out.\xe2\xed\xf0")}, REFUSED, {}, 0, 1,
     {"", NATIVE("out.\xe2\xed\xf0"), NO_KIND}},
    {"LatinOneLettersLikeLcd", {NATIVE("in.png"), NATIVE("out.\xec\xe3\xe4")}, REFUSED, {}, 0, 1,
     {"", NATIVE("out.\xec\xe3\xe4"), NO_KIND}},
    {"WideLettersLikeBmp", {NATIVE("in.png"), NATIVE("out.\u0162\u016d\u0170")}, REFUSED, {}, 0, 1,
     {"", NATIVE("out.\u0162\u016d\u0170"), NO_KIND}},
    {"WideLettersLikeLcd", {NATIVE("in.png"), NATIVE("out.\u016c\u0163\u0164")}, REFUSED, {}, 0, 1,
     {"", NATIVE("out.\u016c\u0163\u0164"), NO_KIND}},
    {"OneLetterOutsideAscii", {NATIVE("in.png"), NATIVE("out.b\xedp")}, REFUSED, {}, 0, 1,
     {"", NATIVE("out.b\xedp"), NO_KIND}},
    {"FormatOverridesTheName", {NATIVE("--format=lcd"), NATIVE("in.png"), NATIVE("out.bmp")}, PREPARE, FRAME, 1, 2},
    {"FormatAsNextArgument", {NATIVE("in.png"), NATIVE("out.lcd"), NATIVE("--format"), NATIVE("bmp")}, PREPARE,
     BITMAP},
    {"FormatForANameOfNoKind", {NATIVE("in.png"), NATIVE("--format=bmp"), NATIVE("out")}, PREPARE, BITMAP, 0, 2},
    {"FormatC", {NATIVE("in.png"), NATIVE("--format=c"), NATIVE("frames.txt")}, PREPARE, C_HEADER, 0, 2},
    {"FormatPxa", {NATIVE("a.png"), NATIVE("b.png"), NATIVE("--format=pxa"), NATIVE("out")}, PREPARE, PACKED, 0, 3},
    {"FormatForLettersOutsideAscii", {NATIVE("--format=lcd"), NATIVE("in.png"), NATIVE("out.\xe2\xed\xf0")},
     PREPARE, FRAME, 1, 2},
    {"LastFormatWins", {NATIVE("--format=bmp"), NATIVE("--format=lcd"), NATIVE("in.png"), NATIVE("out.bmp")},
     PREPARE, FRAME, 2, 3},
    {"UnknownFormat", {NATIVE("--format=png"), NATIVE("in.png"), NATIVE("out.bmp")}, REFUSED, {}, 0, 1,
     {"invalid format '", NATIVE("png"), "': give bmp, lcd, c or pxa"}},
    {"FormatWithoutValue", {NATIVE("in.png"), NATIVE("out.bmp"), NATIVE("--format")}, REFUSED, {}, 0, 1,
     {"option '", NATIVE("--format"), "' needs a value"}},

    // Operands and the end of the options.
    {"DashDashEndsTheOptions", {NATIVE("--"), NATIVE("-in.png"), NATIVE("--out.lcd")}, PREPARE, FRAME, 1, 2},
    {"LoneDashIsAnOperand", {NATIVE("-"), NATIVE("out.lcd")}, PREPARE, FRAME},
    {"NoOperands", {}, REFUSED, {}, 0, 1, {"missing the picture and the output", nullptr, ""}},
    {"OnlyThePicture", {NATIVE("in.png")}, REFUSED, {}, 0, 1, {"missing the output after '", NATIVE("in.png"), "'"}},
    {"ExtraOperand", {NATIVE("in.png"), NATIVE("out.lcd"), NATIVE("more")}, REFUSED, {}, 0, 1,
     {"extra operand '", NATIVE("more"), "'"}},
    // Only a packed animation takes several pictures; for any other output,
    // or one of no kind, the third operand is the extra one.
    {"SeveralPicturesForAFrame", {NATIVE("a.png"), NATIVE("b.png"), NATIVE("out.lcd")}, REFUSED, {}, 0, 1,
     {"extra operand '", NATIVE("out.lcd"), "'"}},
    {"SeveralPicturesForAHeader", {NATIVE("a.png"), NATIVE("b.png"), NATIVE("c.png"), NATIVE("out.h")}, REFUSED, {}, 0,
     1, {"extra operand '", NATIVE("c.png"), "'"}},
    {"SeveralPicturesForNoKind", {NATIVE("a.png"), NATIVE("b.png"), NATIVE("out")}, REFUSED, {}, 0, 1,
     {"extra operand '", NATIVE("out"), "'"}},
    {"DelayForABitmap", {NATIVE("--delay=5"), NATIVE("in.png"), NATIVE("out.bmp")}, REFUSED, {}, 0, 1,
     {"--delay is for a packed animation: end the output in .pxa", nullptr, ""}},
    {"DelayWithoutValue", {NATIVE("in.png"), NATIVE("out.pxa"), NATIVE("--delay")}, REFUSED, {}, 0, 1,
     {"option '", NATIVE("--delay"), "' needs a value"}},
    {"DelayEmpty", {NATIVE("--delay="), NATIVE("in.png"), NATIVE("out.pxa")}, REFUSED, {}, 0, 1,
     {"invalid delay '", NATIVE(""), "': give 0 to 65535 milliseconds"}},
    {"DelayNegative", {NATIVE("--delay"), NATIVE("-1"), NATIVE("in.png"), NATIVE("out.pxa")}, REFUSED, {}, 0, 1,
     {"invalid delay '", NATIVE("-1"), "': give 0 to 65535 milliseconds"}},

    // Wrong options, each named as it was given.
    {"UnknownLongOption", {NATIVE("--colour"), NATIVE("in.png"), NATIVE("out.lcd")}, REFUSED, {}, 0, 1,
     {"unknown option '", NATIVE("--colour"), "'"}},
    {"LongOptionInUpperCase", {NATIVE("--INVERT"), NATIVE("in.png"), NATIVE("out.lcd")}, REFUSED, {}, 0, 1,
     {"unknown option '", NATIVE("--INVERT"), "'"}},
    {"UnknownShortOptionInABundle", {NATIVE("-ix"), NATIVE("in.png"), NATIVE("out.lcd")}, REFUSED, {}, 0, 1,
     {"unknown option '", NATIVE("-ix"), "'"}},
    // é, whose low seven bits are i's.
    {"ShortOptionOutsideAscii", {NATIVE("-\xe9"), NATIVE("in.png"), NATIVE("out.lcd")}, REFUSED, {}, 0, 1,
     {"unknown option '", NATIVE("-\xe9"), "'"}},
    {"FlagWithAValue", {NATIVE("--invert=yes"), NATIVE("in.png"), NATIVE("out.lcd")}, REFUSED, {}, 0, 1,
     {"option '", NATIVE("--invert=yes"), "' takes no value"}},
    {"ThresholdOfOtherDigits", {NATIVE("-t\u0661\u0662"), NATIVE("in.png"), NATIVE("out.lcd")}, REFUSED, {}, 0, 1,
     {"invalid threshold '", NATIVE("\u0661\u0662"), "': give a whole number from 0 to 255"}},
    {"WrongOptionBeforeAnyOperand", {NATIVE("--colour")}, REFUSED, {}, 0, 1,
     {"unknown option '", NATIVE("--colour"), "'"}},

    // --help and --version answer as they are met, whatever follows.
    {"Help", {NATIVE("--help"), NATIVE("--colour")}, Request::help},
    {"ShortHelpInABundle", {NATIVE("-ih")}, Request::help},
    {"Version", {NATIVE("in.png"), NATIVE("--version"), NATIVE("out")}, Request::version},
    {"WrongOptionBeforeHelp", {NATIVE("--colour"), NATIVE("--help")}, REFUSED, {}, 0, 1,
     {"unknown option '", NATIVE("--colour"), "'"}},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandLineCase, testing::ValuesIn(LINE_CASES),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Every setting at once, in each form an option takes its value.
TEST(CommandLine, ReadsEverySetting)
{
    const std::vector<const NativeChar*> arguments{NATIVE("-it"),       NATIVE("100"),    NATIVE("--dither=bayer"),
                                                   NATIVE("in.png"),    NATIVE("--fit"),  NATIVE("fill"),
                                                   NATIVE("--rotate-180"), NATIVE("out.lcd")};
    const CommandLine line = read_command_line(arguments);
    ASSERT_EQ(line.request, Request::prepare);
    EXPECT_EQ(line.preparation.tone.threshold, 100);
    EXPECT_EQ(line.preparation.tone.dithering, pixfold::Dithering::bayer);
    EXPECT_TRUE(line.preparation.tone.invert);
    EXPECT_TRUE(line.preparation.tone.rotate_180);
    EXPECT_EQ(line.preparation.fit, pixfold::Fit::fill);
    EXPECT_EQ(line.output_kind, OutputKind::frame);
}

// --anchor names both of the anchor's percentages at once, as CSS's
// object-position keywords do; the last of it and --anchor-x or --anchor-y
// counts. Anything else is refused, naming the value and listing the names.
TEST(CommandLine, TheAnchorByName)
{
    struct Case {
        std::vector<const NativeChar*> options;
        unsigned x, y;
    };
    const Case cases[] = {
        {{NATIVE("--anchor=center")}, 50, 50},
        {{NATIVE("--anchor"), NATIVE("top")}, 50, 0},
        {{NATIVE("--anchor=bottom")}, 50, 100},
        {{NATIVE("--anchor=left")}, 0, 50},
        {{NATIVE("--anchor=right")}, 100, 50},
        {{NATIVE("--anchor=top-left")}, 0, 0},
        {{NATIVE("--anchor=top-right")}, 100, 0},
        {{NATIVE("--anchor=bottom-left")}, 0, 100},
        {{NATIVE("--anchor=bottom-right")}, 100, 100},
        {{NATIVE("--anchor=top-left"), NATIVE("--anchor-x=30")}, 30, 0},
        {{NATIVE("--anchor-y=70"), NATIVE("--anchor=left")}, 0, 50},
    };
    for (const Case& c : cases) {
        std::vector<const NativeChar*> arguments = c.options;
        arguments.insert(arguments.end(), {NATIVE("in.png"), NATIVE("out.lcd")});
        const CommandLine line = read_command_line(arguments);
        ASSERT_EQ(line.request, Request::prepare) << c.options.back();
        EXPECT_EQ(line.preparation.anchor_x, c.x) << c.options.back();
        EXPECT_EQ(line.preparation.anchor_y, c.y) << c.options.back();
    }
    for (const NativeChar* wrong : {NATIVE("Top"), NATIVE("centre"), NATIVE("top-"), NATIVE("left-top"), NATIVE(""),
                                    NATIVE("50")}) {
        const std::vector<const NativeChar*> arguments{NATIVE("--anchor"), wrong, NATIVE("in.png"), NATIVE("out.lcd")};
        const CommandLine line = read_command_line(arguments);
        ASSERT_EQ(line.request, Request::usage_error);
        EXPECT_STREQ(line.error.before, "invalid anchor '");
        EXPECT_EQ(NativeText(line.error.argument), NativeText(wrong));
        EXPECT_STREQ(line.error.after,
                     "': give center, top, bottom, left, right, top-left, top-right, bottom-left or bottom-right");
    }
}

// Nothing given, the defaults: the preparation's own.
TEST(CommandLine, LeavesTheDefaultsWhenNoOptionIsGiven)
{
    const std::vector<const NativeChar*> arguments{NATIVE("in.png"), NATIVE("out.lcd")};
    const CommandLine line = read_command_line(arguments);
    ASSERT_EQ(line.request, Request::prepare);
    const pixfold::PrepareOptions defaults;
    EXPECT_EQ(line.preparation.tone.threshold, defaults.tone.threshold);
    EXPECT_EQ(line.preparation.tone.dithering, defaults.tone.dithering);
    EXPECT_EQ(line.preparation.tone.invert, defaults.tone.invert);
    EXPECT_EQ(line.preparation.tone.rotate_180, defaults.tone.rotate_180);
    EXPECT_EQ(line.preparation.fit, defaults.fit);
}

}  // namespace

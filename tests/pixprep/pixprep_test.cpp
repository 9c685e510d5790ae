// pixprep as a process: every usage error, picture error and output error
// with its exact messages, status and what is left in the folder; each option
// giving the frame the library's preparation gives; the recipe test pictures
// giving the frames they must.
#include <gtest/gtest.h>

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "folder_snapshot.hpp"
#include "pixel_model.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"
#include "pixprep_command.hpp"
#include "png_file.hpp"
#include "png_picture.hpp"
#include "png_writer.hpp"
#include "run_command.hpp"
#include "test_files.hpp"
#include "test_pictures.hpp"

namespace {

using namespace pixfold;

using pixfold::Dithering;
using pixfold::Fit;
using pixfold::PrepareOptions;

// A 300 x 100 picture with a gradient, hard shapes and a half-transparent
// corner: wider than the frame's shape, so every fit differs, and shaded, so
// every threshold and dithering method does.
std::string fixture_picture()
{
    constexpr std::uint32_t WIDTH = 300;
    constexpr std::uint32_t HEIGHT = 100;
    std::vector<unsigned char> samples;
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            auto level = static_cast<unsigned char>(255 * x / (WIDTH - 1));
            if ((x / 20 + y / 20) % 4 == 0) {
                level = 0;
            }
            const bool corner = x < 60 && y < 30;
            samples.insert(samples.end(), {level, static_cast<unsigned char>(255 - level), level,
                                           static_cast<unsigned char>(corner ? 100 : 255)});
        }
    }
    return png_file(WIDTH, HEIGHT, PngColour::rgba, samples);
}

enum class Kind { frame, bitmap };

// What the library makes of a PNG file: the frame, or the BMP showing it.
std::string prepared(const std::string& file, const PrepareOptions& options, Kind kind)
{
    const DecodedPng png = decode_png({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    EXPECT_EQ(png.status, PngStatus::ok);
    pixfold::LitPicture lit;
    EXPECT_EQ(pixfold::prepare_picture(rgba_picture(png), options, lit), pixfold::PrepareStatus::ok);
    const pixfold::DisplayImage frame = pixfold::frame_of(lit);
    if (kind == Kind::frame) {
        return {frame.begin(), frame.end()};
    }
    pixfold::SourceBlock bitmap{};
    pixfold::convert_to_bitmap(frame, bitmap);
    return {bitmap.begin(), bitmap.end()};
}

const std::string TRY = "Try 'pixprep --help' for more information.\n";

std::string cause(int error) { return std::strerror(error); }

struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string standard_output;
    std::string standard_error;
    int exit_status;
    // The file the run leaves holding picture.png prepared; every other file
    // in the folder stays exactly as it was.
    const char* written = nullptr;
    Kind kind = Kind::frame;
    PrepareOptions options = {};
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

void lay_out_fixtures(const WorkFolder& folder)
{
    const std::string picture = fixture_picture();
    write_whole_file(folder.path("picture.png"), picture);
    write_whole_file(folder.path("old.lcd"), std::string(5000, 'x'));
    write_whole_file(folder.path("text.png"), "not a picture at all\n");
    write_whole_file(folder.path("empty.png"), "");
    write_whole_file(folder.path("cut.png"), picture.substr(0, picture.size() / 2));
    std::string bad_crc = picture;
    bad_crc[29] = static_cast<char>(bad_crc[29] ^ 1);
    write_whole_file(folder.path("bad_crc.png"), bad_crc);
    write_whole_file(folder.path("huge.png"), png_claiming_size(100000, 100000));
    std::filesystem::create_directory(utf8_path(folder.path("folder")));
    std::filesystem::create_directory(utf8_path(folder.path("folder.lcd")));
}

class PixprepRun : public testing::TestWithParam<RunCase> {};

TEST_P(PixprepRun, DoesExactlyWhatItShould)
{
    const RunCase& c = GetParam();
    const WorkFolder folder;
    lay_out_fixtures(folder);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(in_folder(argument, folder));
    }
    FolderSnapshot expected = snapshot(folder.path());
    if (c.written != nullptr) {
        expected[c.written] = prepared(expected.at("picture.png"), c.options, c.kind);
    }
    const CommandResult result = pixprep(arguments);
    EXPECT_EQ(result.standard_output, c.standard_output);
    EXPECT_EQ(result.standard_error, in_folder(c.standard_error, folder));
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(snapshot(folder.path()), expected);
}

PrepareOptions inverted()
{
    PrepareOptions options;
    options.tone.invert = true;
    return options;
}

const RunCase RUN_CASES[] = {
    {"NoArguments", {}, "", "pixprep: missing the picture and the output\n" + TRY, 2},
    {"OnlyThePicture", {"$/picture.png"}, "", "pixprep: missing the output after '$/picture.png'\n" + TRY, 2},
    {"ExtraOperand", {"$/picture.png", "$/new.lcd", "$/more"}, "", "pixprep: extra operand '$/more'\n" + TRY, 2},
    {"ExtraOperandForAFrame", {"$/picture.png", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: extra operand '$/new.lcd'\n" + TRY, 2},
    {"DelayForAFrame", {"--delay=40", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: --delay is for a packed animation: end the output in .pxa\n" + TRY, 2},
    {"DelayTooLong", {"--delay", "65536", "$/picture.png", "$/new.pxa"}, "",
     "pixprep: invalid delay '65536': give 0 to 65535 milliseconds\n" + TRY, 2},
    {"DelayNotANumber", {"--delay=1s", "$/picture.png", "$/new.pxa"}, "",
     "pixprep: invalid delay '1s': give 0 to 65535 milliseconds\n" + TRY, 2},
    {"UnknownLongOption", {"--colour", "$/picture.png", "$/new.lcd"}, "", "pixprep: unknown option '--colour'\n" + TRY, 2},
    {"UnknownShortOption", {"-ix", "$/picture.png", "$/new.lcd"}, "", "pixprep: unknown option '-ix'\n" + TRY, 2},
    {"ThresholdAbove255", {"--threshold=256", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid threshold '256': give a whole number from 0 to 255\n" + TRY, 2},
    {"ThresholdNegative", {"-t", "-1", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid threshold '-1': give a whole number from 0 to 255\n" + TRY, 2},
    {"ThresholdEmpty", {"--threshold=", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid threshold '': give a whole number from 0 to 255\n" + TRY, 2},
    {"ThresholdWithoutValue", {"$/picture.png", "$/new.lcd", "--threshold"}, "",
     "pixprep: option '--threshold' needs a value\n" + TRY, 2},
    {"BrightnessAbove400", {"--brightness=401", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid brightness '401': give a whole number from 0 to 400\n" + TRY, 2},
    {"ContrastNegative", {"--contrast", "-20", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid contrast '-20': give a whole number from 0 to 400\n" + TRY, 2},
    {"GammaAsAFraction", {"--gamma=1.5", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid gamma '1.5': give a whole number from 10 to 500\n" + TRY, 2},
    {"GammaBelow10", {"--gamma", "9", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid gamma '9': give a whole number from 10 to 500\n" + TRY, 2},
    {"AutoLevelsWithAValue", {"--auto-levels=1", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: option '--auto-levels=1' takes no value\n" + TRY, 2},
    {"UnknownDithering", {"--dither", "floyd", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid dithering 'floyd': give none, floyd-steinberg, atkinson or bayer\n" + TRY, 2},
    {"UnknownFit", {"--fit=crop", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid fit 'crop': give stretch, fit or fill\n" + TRY, 2},
    {"RotationOfNoQuarter", {"--rotate=45", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid rotate '45': give 0, 90, 180 or 270\n" + TRY, 2},
    {"RotationInTurns", {"--rotate", "-90", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid rotate '-90': give 0, 90, 180 or 270\n" + TRY, 2},
    {"AnchorAbove100", {"--anchor-x=101", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid horizontal position '101': give a whole number from 0 to 100\n" + TRY, 2},
    {"AnchorInPercent", {"--anchor-y", "50%", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid vertical position '50%': give a whole number from 0 to 100\n" + TRY, 2},
    {"UnknownAnchor", {"--anchor", "middle", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid anchor 'middle': give center, top, bottom, left, right, top-left, top-right, bottom-left or "
     "bottom-right\n" + TRY, 2},
    {"UnknownFormat", {"--format", "png", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: invalid format 'png': give bmp, lcd, c or pxa\n" + TRY, 2},
    {"FlagWithAValue", {"--invert=yes", "$/picture.png", "$/new.lcd"}, "",
     "pixprep: option '--invert=yes' takes no value\n" + TRY, 2},
    {"OutputOfNoKnownKind", {"$/picture.png", "$/new.png"}, "",
     "pixprep: $/new.png: cannot tell the output's kind from its name: end it in .bmp, .lcd, .h or .pxa, or give --format\n" + TRY, 2},
    {"OutputWithoutExtension", {"$/picture.png", "$/new"}, "",
     "pixprep: $/new: cannot tell the output's kind from its name: end it in .bmp, .lcd, .h or .pxa, or give --format\n" + TRY, 2},
#ifndef _WIN32
    // Latin-1's â í ð, whose low seven bits spell bmp: no ASCII letters.
    {"OutputNamedOutsideAscii", {"$/picture.png", "$/new.\xe2\xed\xf0"}, "",
     "pixprep: $/new.\xe2\xed\xf0: cannot tell the output's kind from its name: end it in .bmp, .lcd, .h or .pxa, or "
     "give --format\n" + TRY, 2},
#endif
    {"UsageErrorBeforeReading", {"-t", "999", "$/absent.png", "$/new.lcd"}, "",
     "pixprep: invalid threshold '999': give a whole number from 0 to 255\n" + TRY, 2},

    {"WritesTheFrame", {"$/picture.png", "$/new.lcd"}, "", "", 0, "new.lcd"},
    {"WritesTheBitmap", {"$/picture.png", "$/new.bmp"}, "", "", 0, "new.bmp", Kind::bitmap},
    {"ExtensionInAnyCase", {"$/picture.png", "$/new.BMP"}, "", "", 0, "new.BMP", Kind::bitmap},
    {"FormatOverridesTheName", {"--format=lcd", "$/picture.png", "$/new.bmp"}, "", "", 0, "new.bmp"},
    {"FormatForAnyName", {"$/picture.png", "--format", "bmp", "$/new.out"}, "", "", 0, "new.out", Kind::bitmap},
    {"ReplacesAnOlderOutput", {"$/picture.png", "$/old.lcd"}, "", "", 0, "old.lcd"},
    {"SamePathInAndOut", {"--format=lcd", "$/picture.png", "$/picture.png"}, "", "", 0, "picture.png"},
    {"OptionsAfterThePaths", {"$/picture.png", "$/new.lcd", "--invert"}, "", "", 0, "new.lcd", Kind::frame, inverted()},
    {"DashDashEndsTheOptions", {"-i", "--", "$/picture.png", "$/new.lcd"}, "", "", 0, "new.lcd", Kind::frame, inverted()},

    {"MissingPicture", {"$/absent.png", "$/old.lcd"}, "",
     "pixprep: $/absent.png: cannot open: " + cause(ENOENT) + "\n", 1},
    {"NotAPng", {"$/text.png", "$/old.lcd"}, "",
     "pixprep: $/text.png: not a PNG, JPEG, GIF, WebP or BMP file, nor a C array or hex dump of frames\n", 3},
    {"EmptyFile", {"$/empty.png", "$/new.lcd"}, "", "pixprep: $/empty.png: not a PNG, JPEG, GIF, WebP or BMP file\n", 3},
    {"TruncatedPng", {"$/cut.png", "$/old.lcd"}, "", "pixprep: $/cut.png: truncated PNG file\n", 3},
    {"DamagedPng", {"$/bad_crc.png", "$/old.lcd"}, "", "pixprep: $/bad_crc.png: damaged PNG file: IHDR: CRC error\n", 3},
    {"HugePicture", {"$/huge.png", "$/old.lcd"}, "",
     "pixprep: $/huge.png: picture too large: 100000 x 100000 pixels, where pixprep takes at most 32768 a side "
     "and 268435456 in all\n",
     3},
    {"OutputInMissingFolder", {"$/picture.png", "$/absent/new.lcd"}, "",
     "pixprep: $/absent/new.lcd: cannot open for writing: " + cause(ENOENT) + "\n", 4},
#ifndef _WIN32
    {"PictureIsAFolder", {"$/folder", "$/new.lcd"}, "", "pixprep: $/folder: cannot read: " + cause(EISDIR) + "\n", 1},
    {"OutputIsAFolder", {"$/picture.png", "$/folder.lcd"}, "",
     "pixprep: $/folder.lcd: cannot open for writing: " + cause(EISDIR) + "\n", 4},
#endif
};

INSTANTIATE_TEST_SUITE_P(Table, PixprepRun, testing::ValuesIn(RUN_CASES),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The help, as a user reads it: its lines for the settings are made from the
// settings' table, so this text, written out by hand, is what holds them.
const char* const HELP = "\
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
\n\
  -t, --threshold=N     lit where the grey is below N, 0 to 255 (default 128)\n\
  -d, --dither=METHOD   none (default), floyd-steinberg, atkinson or bayer\n\
      --auto-levels     stretch the picture's own greys to the whole range\n\
      --brightness=N    every grey times N %, 0 to 400 (default 100)\n\
      --contrast=N      greys N % as far from mid grey, 0 to 400 (default 100)\n\
      --gamma=N         N / 100, above 100 lighter, 10 to 500 (default 100)\n\
      --fit=MODE        stretch (default), fit (whole, on the paper) or\n\
                        fill (cropped to cover the frame)\n\
      --anchor-x=PERCENT  where fit and fill set it, left to right, 0 to 100\n\
                        (default 50)\n\
      --anchor-y=PERCENT  where fit and fill set it, top to bottom, 0 to 100\n\
                        (default 50)\n\
      --background=PAPER  white (default) or black\n\
  -i, --invert          light the pixels that would be dark, and the reverse\n\
      --rotate=DEGREES  0 (default), 90 (clockwise, on a portrait canvas), 180\n\
                        or 270 (on a portrait canvas)\n\
      --rotate-180      turn the picture upside down\n\
      --mirror          then swap left and right\n\
      --flip            then swap top and bottom\n\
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

// A row of tests/c_names_cases.txt, the names every front end must give.
struct NamesCase {
    std::string array;
    std::vector<std::string> pictures;
    std::string constants;  // "NAME=index ..." or empty when refused
    std::string refusal;    // with {picture} for each picture
};

std::vector<NamesCase> names_cases()
{
    std::istringstream table(read_whole_file(C_NAMES_CASES));
    std::vector<NamesCase> cases;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        NamesCase row;
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        row.array = line.substr(0, first);
        std::istringstream pictures(line.substr(first + 1, second - first - 1));
        for (std::string picture; std::getline(pictures, picture, '|');) {
            row.pictures.push_back(picture);
        }
        const std::string given = line.substr(second + 1);
        if (given.rfind("refused: ", 0) == 0) {
            row.refusal = std::regex_replace(given.substr(9), std::regex(R"(\\n)"), "\n");
        } else {
            row.constants = given;
        }
        cases.push_back(row);
    }
    return cases;
}

// The index constants a header defines, as "NAME=index ...", the count left out.
std::string constants_of(const std::string& header, const std::string& count)
{
    std::string constants;
    const std::regex define(R"(#define ([A-Z0-9_]+) ([0-9]+)\n)");
    for (auto match = std::sregex_iterator(header.begin(), header.end(), define); match != std::sregex_iterator();
         ++match) {
        if ((*match)[1] != count) {
            if (!constants.empty()) {
                constants += ' ';
            }
            constants += (*match)[1].str();
            constants += '=';
            constants += (*match)[2].str();
        }
    }
    return constants;
}

// Each row of one picture, as pixprep names the header <array>.h of it: the
// constants of the table, the count of one, and the frame the .lcd output
// holds; or the refusal, a usage error, with nothing written.
TEST(Pixprep, NamesItsHeaderAsEveryFrontEndDoes)
{
    int rows = 0;
    for (const NamesCase& row : names_cases()) {
        if (row.pictures.size() != 1) {
            continue;
        }
        ++rows;
        const WorkFolder folder;
        const std::string picture = folder.path(row.pictures[0]);
        write_whole_file(picture, fixture_picture());
        const std::string output = folder.path(row.array + ".h");
        const CommandResult result = pixprep({picture, output});
        EXPECT_EQ(result.standard_output, "") << row.pictures[0];
        if (!row.constants.empty()) {
            EXPECT_EQ(result.standard_error, "") << row.pictures[0];
            EXPECT_EQ(result.exit_status, 0) << row.pictures[0];
            std::string prefix = row.array;
            std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
            const std::string header = read_whole_file(output);
            EXPECT_EQ(constants_of(header, prefix + "_COUNT"), row.constants) << row.pictures[0];
            EXPECT_NE(header.find("#define " + prefix + "_COUNT 1\n"), std::string::npos) << row.pictures[0];
            std::string frame;
            const std::regex number(R"(0x([0-9a-f]{2}),)");
            for (auto match = std::sregex_iterator(header.begin(), header.end(), number);
                 match != std::sregex_iterator(); ++match) {
                frame += static_cast<char>(std::stoi((*match)[1].str(), nullptr, 16));
            }
            EXPECT_EQ(frame, prepared(fixture_picture(), {}, Kind::frame)) << row.pictures[0];
        } else {
            const std::string refusal = std::regex_replace(row.refusal, std::regex(R"(\{[^}]*\})"), picture);
            std::string expected = "pixprep: ";
            expected += refusal;
            expected += '\n';
            EXPECT_EQ(result.standard_error, expected) << row.pictures[0];
            EXPECT_EQ(result.exit_status, 2) << row.pictures[0];
            EXPECT_FALSE(std::filesystem::exists(utf8_path(output))) << row.pictures[0];
        }
    }
    EXPECT_GT(rows, 0) << "no row of one picture in " << C_NAMES_CASES;
}

TEST(Pixprep, AnswersHelpAndVersionOnStandardOutput)
{
    for (const char* help : {"--help", "-h"}) {
        const CommandResult result = pixprep({help, "ignored.png"});
        EXPECT_EQ(result.standard_output, HELP);
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.exit_status, 0);
    }
    const CommandResult version = pixprep({"--version"});
    EXPECT_EQ(version.standard_output,
              std::string("pixprep (pixfold) " PIXFOLD_VERSION "\nlibpng ") + png_get_libpng_ver(nullptr) + "\n");
    EXPECT_EQ(version.standard_error, "");
    EXPECT_EQ(version.exit_status, 0);
}

TEST(Pixprep, ReportsAFullDevice)
{
    std::FILE* device = std::fopen("/dev/full", "wb");
    if (device == nullptr) {
        GTEST_SKIP() << "no /dev/full here";
    }
    (void)std::fclose(device);
    const WorkFolder folder;
    write_whole_file(folder.path("picture.png"), fixture_picture());
    const CommandResult result = pixprep({"--format=lcd", folder.path("picture.png"), "/dev/full"});
    EXPECT_EQ(result.standard_error, "pixprep: /dev/full: cannot write: " + cause(ENOSPC) + "\n");
    EXPECT_EQ(result.exit_status, 4);
}

// One byte over the limit is refused as too large, not read on as a picture:
// the file is sparse, so it costs its reading and no disk.
TEST(Pixprep, RefusesAFileOverTheSizeLimit)
{
    const WorkFolder folder;
    const std::string picture = folder.path("huge.png");
    write_whole_file(picture, "");
    std::filesystem::resize_file(utf8_path(picture), MAX_PICTURE_FILE_SIZE + 1);
    const CommandResult result = pixprep({picture, folder.path("new.lcd")});
    EXPECT_EQ(result.standard_error, "pixprep: " + picture + ": file too large: a picture file pixprep reads holds at most 1 GiB\n");
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_FALSE(std::filesystem::exists(utf8_path(folder.path("new.lcd"))));
}

// Each option, as the command line spells it, against the settings the
// library is given for it.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    PrepareOptions options;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

PrepareOptions with(auto change)
{
    PrepareOptions options;
    change(options);
    return options;
}

const OptionCase OPTION_CASES[] = {
    {"Threshold", {"--threshold", "100"}, with([](PrepareOptions& o) { o.tone.threshold = 100; })},
    {"ThresholdAttached", {"--threshold=200"}, with([](PrepareOptions& o) { o.tone.threshold = 200; })},
    {"ThresholdShort", {"-t", "60"}, with([](PrepareOptions& o) { o.tone.threshold = 60; })},
    {"ThresholdShortAttached", {"-t0"}, with([](PrepareOptions& o) { o.tone.threshold = 0; })},
    {"ThresholdTop", {"-t", "255"}, with([](PrepareOptions& o) { o.tone.threshold = 255; })},
    {"LastThresholdWins", {"-t", "60", "--threshold=180"}, with([](PrepareOptions& o) { o.tone.threshold = 180; })},
    {"FloydSteinberg", {"--dither", "floyd-steinberg"},
     with([](PrepareOptions& o) { o.tone.dithering = Dithering::floyd_steinberg; })},
    {"Atkinson", {"--dither=atkinson"}, with([](PrepareOptions& o) { o.tone.dithering = Dithering::atkinson; })},
    {"Bayer", {"-d", "bayer"}, with([](PrepareOptions& o) { o.tone.dithering = Dithering::bayer; })},
    {"DitheringWithThreshold", {"-d", "floyd-steinberg", "-t", "90"}, with([](PrepareOptions& o) {
         o.tone.dithering = Dithering::floyd_steinberg;
         o.tone.threshold = 90;
     })},
    {"AutoLevels", {"--auto-levels"}, with([](PrepareOptions& o) { o.tone.auto_levels = true; })},
    {"Brightness", {"--brightness", "150"}, with([](PrepareOptions& o) { o.tone.brightness = 150; })},
    {"Darker", {"--brightness=0"}, with([](PrepareOptions& o) { o.tone.brightness = 0; })},
    // About mid grey, so at threshold 128 without dithering it lights what it would.
    {"Contrast", {"--contrast=250", "-t", "100"}, with([](PrepareOptions& o) {
         o.tone.contrast = 250;
         o.tone.threshold = 100;
     })},
    {"Gamma", {"--gamma", "10"}, with([](PrepareOptions& o) { o.tone.gamma = 10; })},
    {"GammaTop", {"--gamma=500"}, with([](PrepareOptions& o) { o.tone.gamma = 500; })},
    {"EveryToneSettingWithDithering", {"--auto-levels", "--brightness=90", "--contrast=0120", "--gamma=180", "-d", "atkinson"},
     with([](PrepareOptions& o) {
         o.tone.auto_levels = true;
         o.tone.brightness = 90;
         o.tone.contrast = 120;
         o.tone.gamma = 180;
         o.tone.dithering = Dithering::atkinson;
     })},
    {"FitInside", {"--fit", "fit"}, with([](PrepareOptions& o) { o.fit = Fit::fit; })},
    {"Fill", {"--fit=fill"}, with([](PrepareOptions& o) { o.fit = Fit::fill; })},
    {"BlackPaper", {"--background", "black", "--fit=fit"}, with([](PrepareOptions& o) {
         o.paper = Paper::black;
         o.fit = Fit::fit;
     })},
    // 300 x 100 fits 192 columns wide and fills from 75 of its rows: the
    // anchor shows across in Fit and down in Fill.
    {"FitAtTheRight", {"--fit=fit", "--anchor-x=100"}, with([](PrepareOptions& o) {
         o.fit = Fit::fit;
         o.anchor_x = 100;
     })},
    {"FillFromTheTop", {"--fit", "fill", "--anchor-y", "0"}, with([](PrepareOptions& o) {
         o.fit = Fit::fill;
         o.anchor_y = 0;
     })},
    {"FillFromTheTopByName", {"--fit=fill", "--anchor=top"}, with([](PrepareOptions& o) {
         o.fit = Fit::fill;
         o.anchor_y = 0;
     })},
    {"Invert", {"--invert"}, with([](PrepareOptions& o) { o.tone.invert = true; })},
    {"RotateQuarter", {"--rotate", "90"}, with([](PrepareOptions& o) { o.tone.rotation = Rotation::degrees_90; })},
    {"RotateHalf", {"--rotate=180"}, with([](PrepareOptions& o) { o.tone.rotation = Rotation::degrees_180; })},
    {"RotateThreeQuartersAndHalf", {"--rotate=270", "--rotate-180"}, with([](PrepareOptions& o) {
         o.tone.rotation = Rotation::degrees_270;
         o.tone.rotate_180 = true;
     })},
    {"Rotate", {"--rotate-180"}, with([](PrepareOptions& o) { o.tone.rotate_180 = true; })},
    {"Mirror", {"--mirror"}, with([](PrepareOptions& o) { o.tone.mirror = true; })},
    {"Flip", {"--flip"}, with([](PrepareOptions& o) { o.tone.flip = true; })},
    {"FlipAfterTheTurn", {"--flip", "--rotate-180"}, with([](PrepareOptions& o) {
         o.tone.rotate_180 = true;
         o.tone.flip = true;
     })},
    {"Everything", {"-it", "90", "--dither=bayer", "--fit=fill", "--rotate-180"}, with([](PrepareOptions& o) {
         o.tone = {90, Dithering::bayer, true, true};
         o.fit = Fit::fill;
     })},
};

class PixprepOption : public testing::TestWithParam<OptionCase> {};

TEST_P(PixprepOption, GivesTheFrameOfItsSettings)
{
    const OptionCase& c = GetParam();
    const WorkFolder folder;
    const std::string picture = fixture_picture();
    write_whole_file(folder.path("picture.png"), picture);
    const CommandResult result = pixprep(c.arguments + std::vector{folder.path("picture.png"), folder.path("out.lcd")});
    ASSERT_EQ(result.standard_error, "");
    ASSERT_EQ(result.exit_status, 0);
    const std::string frame = read_whole_file(folder.path("out.lcd"));
    EXPECT_EQ(frame, prepared(picture, c.options, Kind::frame));
    // The picture is one on which every setting shows.
    EXPECT_NE(frame, prepared(picture, {}, Kind::frame));
}

INSTANTIATE_TEST_SUITE_P(Options, PixprepOption, testing::ValuesIn(OPTION_CASES),
                         [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// With the default settings, the pictures the recipes of docs/recipes.md are checked on
// give the frames they must, as a frame and as a BMP.
TEST(Pixprep, GivesTheRecipePicturesTheirFrames)
{
    const WorkFolder folder;
    for (const TestPicture& picture : test_pictures()) {
        SCOPED_TRACE(picture.name);
        const std::string path = folder.path(picture.name);
        write_whole_file(path + ".png", png_file(picture.width, picture.height, picture.format, render(picture)));
        ASSERT_EQ(pixprep({path + ".png", path + ".lcd"}).exit_status, 0);
        ASSERT_EQ(pixprep({path + ".png", path + ".bmp"}).exit_status, 0);
        const std::string frame = read_whole_file(path + ".lcd");
        ASSERT_EQ(frame.size(), pixfold::DISPLAY_IMAGE_SIZE);

        pixfold::SourceBlock bitmap{};
        const std::string bitmap_file = read_whole_file(path + ".bmp");
        ASSERT_EQ(bitmap_file.size(), bitmap.size());
        std::copy(bitmap_file.begin(), bitmap_file.end(), bitmap.begin());
        pixfold::DisplayImage display{};
        pixfold::convert_to_pages(bitmap, display);
        EXPECT_EQ(std::string(display.begin(), display.end()), frame) << "the BMP shows another frame";

        std::copy(frame.begin(), frame.end(), display.begin());
        const pixfold::LitPicture lit = pixfold::model_display_picture(display);
        const std::vector<std::string> wrong = wrong_pixels(expected_frame(picture), [&](int x, int y) {
            return lit.lit(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        });
        for (std::size_t i = 0; i < std::min<std::size_t>(wrong.size(), 5); ++i) {
            ADD_FAILURE() << wrong[i];
        }
        EXPECT_EQ(wrong.size(), 0U);
    }
}

}  // namespace

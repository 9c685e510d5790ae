// pixpack as a process: packing .lcd frames and unpacking them again byte
// for byte, the delay the player is given, every refusal and usage error with
// its exact message and status, and what is left in the folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "folder_snapshot.hpp"
#include "pixfold_player.h"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

// Runs the pixpack program as a child process and checks its output, messages, exit status and the
// files it leaves. Two parameterised suites carry most of the work: one packs generated frames,
// draws the stream with the player library and unpacks it again, the other runs bad inputs and
// arguments against a folder snapshot. Plain tests add the pipe, the size limits, version and
// help, and `--`. The tests share no mutable state: those that need files make their own
// WorkFolder, and the frames come from a fixed seed, so a run can be repeated exactly.
CommandResult pixpack(const std::vector<std::string>& arguments)
{
    return run_command(own_program(PIXPACK_COMMAND) + arguments);
}

// Bytes in one frame: 8 bands of 256 columns, the layout by which moving_frames places its
// pattern.
constexpr std::size_t FRAME = 2048;

// `count` frames that differ from each other: a pattern moving across and
// down, over a noise that stays, so the packing has both to code.
std::string moving_frames(std::size_t count)
{
    std::string frames;
    std::uint32_t noise = 12345;
    std::string background(FRAME, '\0');
    for (char& byte : background) {
        noise = noise * 1103515245u + 12345u;
        // The mask leaves two bits at most, so a background byte is 0x00, 0x01, 0x10 or 0x11. The
        // seed is fixed, and every frame starts from this same background.
        byte = static_cast<char>((noise >> 16) & 0x11u);
    }
    for (std::size_t index = 0; index < count; ++index) {
        std::string frame = background;
        for (std::size_t column = 0; column < 40; ++column) {
            // The band moves down by one and the start right by three with each frame, both
            // wrapping, so the offset stays below 8 * 256 = 2048. Frame 5, for example, writes
            // 0xF0 >> 1 = 0x78 to columns 15 to 54 of band 5, at offsets 1295 to 1334.
            frame[(index % 8) * 256 + (index * 3 + column) % 256] = static_cast<char>(0xF0u >> (index % 4));
        }
        frames += frame;
    }
    return frames;
}

// The delay of every frame the player draws from `stream`, each frame
// checked against `frames`.
std::vector<unsigned> played_delays(const std::string& stream, const std::string& frames)
{
    std::vector<unsigned> delays;
    pixfold_player player{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(stream.data());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a vector cannot do.
    EXPECT_EQ(pixfold_player_open(&player, bytes, stream.size()), 0);
    std::vector<unsigned char> frame(FRAME);
    // Any result but 1 ends the loop, an error as well as the end. The caller notices a stream
    // that stops early because the returned vector is then too short.
    while (pixfold_player_next(&player, frame.data()) == 1) {
        // The number of delays so far is also the index of the frame just drawn, so the delay must
        // be pushed after this comparison. One frame too many starts exactly at the end of
        // `frames`, where substr gives an empty string and the comparison fails.
        EXPECT_EQ(std::string(frame.begin(), frame.end()), frames.substr(delays.size() * FRAME, FRAME));
        delays.push_back(pixfold_player_delay(&player));
    }
    return delays;
}

struct RoundTrip {
    const char* name;
    std::size_t frames;
    std::vector<std::string> options;
    // The delay expected from the player for each frame, in milliseconds; `options` is what asks
    // for it.
    unsigned delay;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the struct as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class PixpackRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(PixpackRoundTrip, GivesBackEveryFrame)
{
    const RoundTrip& c = GetParam();
    const WorkFolder folder;
    const std::string frames = moving_frames(c.frames);
    write_whole_file(folder.path("frames.lcd"), frames);

    const CommandResult packed = pixpack(c.options + std::vector<std::string>{folder.path("frames.lcd"),
                                                                              folder.path("frames.pxa")});
    EXPECT_EQ(packed.standard_output, "");
    EXPECT_EQ(packed.standard_error, "");
    // Fatal, because everything below reads the packed file.
    ASSERT_EQ(packed.exit_status, 0);
    const std::string stream = read_whole_file(folder.path("frames.pxa"));
    EXPECT_LT(stream.size(), frames.size());
    // One comparison covers both the number of frames and the delay of each: 30 frames at 40 must
    // give thirty times 40.
    EXPECT_EQ(played_delays(stream, frames), std::vector<unsigned>(c.frames, c.delay));

    const CommandResult unpacked = pixpack({"--unpack", folder.path("frames.pxa"), folder.path("again.lcd")});
    EXPECT_EQ(unpacked.standard_output, "");
    EXPECT_EQ(unpacked.standard_error, "");
    EXPECT_EQ(unpacked.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("again.lcd")), frames);
    // The two .lcd files and the .pxa: a temporary file left behind would make it four.
    EXPECT_EQ(snapshot(folder.path()).size(), 3u);
}

// The first case gives no option and so pins the default of 100. The others take both spellings of
// the option and both ends of its range, 0 and 65535.
INSTANTIATE_TEST_SUITE_P(Cases, PixpackRoundTrip,
                         testing::Values(RoundTrip{"one_frame", 1, {}, 100},
                                         RoundTrip{"many_frames", 30, {"--delay", "40"}, 40},
                                         RoundTrip{"delay_joined", 3, {"--delay=65535"}, 65535},
                                         RoundTrip{"no_delay", 2, {"--delay", "0"}, 0}),
                         [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// The same through standard input and output.
TEST(Pixpack, PacksAndUnpacksThroughAPipe)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "the pipe is made by a POSIX shell";
    }
    const WorkFolder folder;
    const std::string frames = moving_frames(5);
    write_whole_file(folder.path("frames.lcd"), frames);
    // The command as the shell starts it: through the emulator in a cross
    // build, each word quoted.
    std::string pixpack;
    // The local string hides the function of the same name for the rest of this test.
    for (const std::string& word : own_program(PIXPACK_COMMAND)) {
        pixpack += "'" + word + "' ";
    }
    // The paths go in as $1 and $2 and are not pasted into the script. A pipeline ends with the
    // status of its last command, here the unpacking; a failed packing has to show in standard
    // error or in the bytes of again.lcd.
    const CommandResult piped =
        run_command(shell_script(pixpack + "- - < \"$1\" | " + pixpack + "--unpack - - > \"$2\"") +
                    std::vector<std::string>{folder.path("frames.lcd"), folder.path("again.lcd")});
    EXPECT_EQ(piped.standard_output, "");
    EXPECT_EQ(piped.standard_error, "");
    EXPECT_EQ(piped.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("again.lcd")), frames);
}

const std::string TRY = "Try 'pixpack --help' for more information.\n";

struct Refusal {
    const char* name;
    std::vector<std::string> arguments;  // "$/" stands for the work folder
    std::string standard_error;          // so does "$/" here
    int exit_status;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// A stream the encoder wrote, of three frames, changed at `at` to `byte`.
std::string changed_stream(const std::string& stream, std::size_t at, char byte)
{
    std::string changed = stream;
    // at() throws if the offset lies past the end of the stream, where [] would be undefined.
    changed.at(at) = byte;
    return changed;
}

class PixpackRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(PixpackRefusal, WritesNothing)
{
    const Refusal& c = GetParam();
    const WorkFolder folder;
    write_whole_file(folder.path("frames.lcd"), moving_frames(3));
    // The broken streams below are all cut or changed from this one, so the test cannot go on
    // without it.
    ASSERT_EQ(pixpack({folder.path("frames.lcd"), folder.path("good.pxa")}).exit_status, 0);
    const std::string stream = read_whole_file(folder.path("good.pxa"));
    write_whole_file(folder.path("old"), "kept");
    write_whole_file(folder.path("empty.lcd"), "");
    // 2 * 2048 + 1 = 4097 bytes, the number the not_whole_frames message quotes.
    write_whole_file(folder.path("odd.lcd"), moving_frames(2) + "x");
    write_whole_file(folder.path("cut.pxa"), stream.substr(0, stream.size() - 10));
    // Nine bytes end inside the header, which is reported as truncated; cut.pxa keeps its header
    // and loses its last ten bytes, which is reported as damaged.
    write_whole_file(folder.path("header.pxa"), stream.substr(0, 9));
    // Byte 3 is the version, after the letters PXA; the encoder writes 1.
    write_whole_file(folder.path("version.pxa"), changed_stream(stream, 3, 2));
    // Byte 4 is where the frame count of 3 stands. Raised to 4 it promises a frame the stream does
    // not hold, lowered to 2 it leaves one over, and both must be refused.
    write_whole_file(folder.path("more.pxa"), changed_stream(stream, 4, 4));
    write_whole_file(folder.path("fewer.pxa"), changed_stream(stream, 4, 2));
    // Taken after the last input is written and before the run, so that any difference later is
    // pixpack's doing.
    const FolderSnapshot before = snapshot(folder.path());

    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        // The table is built without knowing the folder, which each test makes anew, so "$/" is
        // replaced here and in the expected message alike.
        arguments.push_back(in_folder(argument, folder));
    }
    const CommandResult result = pixpack(arguments);
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error, in_folder(c.standard_error, folder));
    EXPECT_EQ(result.exit_status, c.exit_status);
    // A snapshot holds contents as well as names, so this also catches an output emptied before
    // the refusal: `old` must still say "kept".
    EXPECT_EQ(snapshot(folder.path()), before);
}

// The system's own wording, which differs between platforms, so it is not spelled out in the
// table.
const std::string NO_FILE = std::strerror(ENOENT);

// The status tells the kind of failure: 1 an input that cannot be opened, 2 a usage error, which
// also ends with TRY, 3 an input whose content is refused, 4 an output that cannot be opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixpackRefusal,
    testing::Values(
        Refusal{"missing_input", {"$/none.lcd", "$/old"}, "pixpack: $/none.lcd: cannot open: " + NO_FILE + "\n", 1},
        Refusal{"missing_packed", {"--unpack", "$/none.pxa", "$/old"},
                "pixpack: $/none.pxa: cannot open: " + NO_FILE + "\n", 1},
        Refusal{"empty", {"$/empty.lcd", "$/old"}, "pixpack: $/empty.lcd: empty: no frame to pack\n", 3},
        Refusal{"not_whole_frames", {"$/odd.lcd", "$/old"},
                "pixpack: $/odd.lcd: 4097 bytes, not a whole number of 2048-byte frames\n", 3},
        Refusal{"not_packed", {"--unpack", "$/frames.lcd", "$/old"}, "pixpack: $/frames.lcd: not a packed animation\n",
                3},
        Refusal{"unknown_version", {"--unpack", "$/version.pxa", "$/old"},
                "pixpack: $/version.pxa: a version of the packed animation format pixpack does not know\n", 3},
        Refusal{"header_cut", {"--unpack", "$/header.pxa", "$/old"},
                "pixpack: $/header.pxa: truncated packed animation\n", 3},
        Refusal{"frames_cut", {"--unpack", "$/cut.pxa", "$/old"}, "pixpack: $/cut.pxa: damaged packed animation\n", 3},
        Refusal{"more_frames_than_drawn", {"--unpack", "$/more.pxa", "$/old"},
                "pixpack: $/more.pxa: damaged packed animation\n", 3},
        Refusal{"fewer_frames_than_drawn", {"--unpack", "$/fewer.pxa", "$/old"},
                "pixpack: $/fewer.pxa: damaged packed animation\n", 3},
        Refusal{"output_folder_missing", {"$/frames.lcd", "$/none/out.pxa"},
                "pixpack: $/none/out.pxa: cannot open for writing: " + NO_FILE + "\n", 4},
        Refusal{"no_paths", {}, "pixpack: missing the input and the output\n" + TRY, 2},
        Refusal{"one_path", {"$/frames.lcd"}, "pixpack: missing the output after '$/frames.lcd'\n" + TRY, 2},
        Refusal{"three_paths", {"$/frames.lcd", "$/old", "$/x"}, "pixpack: extra operand '$/x'\n" + TRY, 2},
        Refusal{"unknown_option", {"--fast", "$/frames.lcd", "$/old"}, "pixpack: unknown option '--fast'\n" + TRY, 2},
        Refusal{"delay_missing", {"$/frames.lcd", "$/old", "--delay"}, "pixpack: option '--delay' needs a value\n" + TRY,
                2},
        Refusal{"delay_too_long", {"--delay=65536", "$/frames.lcd", "$/old"},
                "pixpack: invalid delay '65536': give 0 to 65535 milliseconds\n" + TRY, 2},
        Refusal{"delay_not_a_number", {"--delay", "-5", "$/frames.lcd", "$/old"},
                "pixpack: invalid delay '-5': give 0 to 65535 milliseconds\n" + TRY, 2},
        Refusal{"delay_empty", {"--delay=", "$/frames.lcd", "$/old"},
                "pixpack: invalid delay '': give 0 to 65535 milliseconds\n" + TRY, 2},
        Refusal{"delay_when_unpacking", {"--unpack", "--delay=5", "$/good.pxa", "$/old"},
                "pixpack: --delay is for packing: a packed animation carries its delays\n" + TRY, 2}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// An input one byte past its limit, sparse where the system allows, is
// refused from its size, before it is read.
TEST(Pixpack, RefusesAnInputPastItsLimit)
{
    const WorkFolder folder;
    write_whole_file(folder.path("old"), "kept");
    struct Case {
        std::vector<std::string> options;
        std::uintmax_t size;
        std::string standard_error;
    };
    // One byte past each limit: 65535 * 2048 + 1 = 134215681 for packing and 268435457 for
    // unpacking. The first is no whole number of frames either, so the limit has to be checked
    // before that.
    for (const Case& c : {Case{{}, 65535 * FRAME + 1, "file too large: pixpack packs at most 65535 frames\n"},
                          Case{{"--unpack"}, (std::uintmax_t{1} << 28) + 1,
                               "file too large: pixpack unpacks at most 256 MiB\n"}}) {
        const std::string input = folder.path("huge");
        // A valid start for a packed stream, so that in the unpacking case the size is what is
        // wrong and not the signature or version.
        write_whole_file(input, "PXA\x01");
        // Growing a file this way fills it with zero bytes.
        std::filesystem::resize_file(utf8_path(input), c.size);
        const CommandResult result = pixpack(c.options + std::vector<std::string>{input, folder.path("old")});
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error, "pixpack: " + input + ": " + c.standard_error);
        EXPECT_EQ(result.exit_status, 3);
        EXPECT_EQ(read_whole_file(folder.path("old")), "kept");
    }
}

TEST(Pixpack, ShowsItsVersionAndHelp)
{
    const CommandResult version = pixpack({"--version"});
    // The version is joined by the compiler, so PIXFOLD_VERSION must be a string literal.
    EXPECT_EQ(version.standard_output, "pixpack (pixfold) " PIXFOLD_VERSION "\n");
    EXPECT_EQ(version.standard_error, "");
    EXPECT_EQ(version.exit_status, 0);
    for (const char* option : {"-h", "--help"}) {
        // A lone operand would otherwise be a usage error with status 2; help has to win over it.
        const CommandResult help = pixpack({option, "ignored"});
        // Searching backwards from position 0 can match only at the very start, so this tests how
        // the text begins.
        EXPECT_EQ(help.standard_output.rfind("Usage: pixpack [--delay=MS] FRAMES PACKED\n", 0), 0u) << option;
        EXPECT_NE(help.standard_output.find("See pixpack(1) for the limits and the details.\n"), std::string::npos);
        EXPECT_EQ(help.standard_error, "");
        EXPECT_EQ(help.exit_status, 0);
    }
}

// A path that starts with a dash, after `--`.
TEST(Pixpack, TakesPathsAfterTheEndOfOptions)
{
    const WorkFolder folder;
    write_whole_file(folder.path("-frames.lcd"), moving_frames(1));
    const CommandResult packed = pixpack({"--", folder.path("-frames.lcd"), folder.path("-frames.pxa")});
    EXPECT_EQ(packed.standard_error, "");
    EXPECT_EQ(packed.exit_status, 0);
}

}  // namespace

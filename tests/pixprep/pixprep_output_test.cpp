// How pixprep writes its output, which it does as pixfold does (its own
// tests hold the cases in full): the empty path refused as unopenable,
// standard output written through the descriptor it stands for, a failed
// write reported with its cause and the old output kept, and a signal
// leaving nothing behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "png_file.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

struct OutputCase {
    const char* name;
    // Runs in the work folder, which holds picture.png and frame.lcd (what
    // pixprep makes of it, written to a new file), with pixprep in "$@".
    const char* script;
    std::string standard_output;
    std::string standard_error;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

#define NEED_STRACE                                                                                    \
    "command -v strace >/dev/null || { echo 'skip: strace is not installed'; exit 0; }\n"              \
    "strace -o /dev/null true 2>/dev/null || { echo 'skip: strace may not trace processes here'; exit 0; }\n" \
    "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\n"

const OutputCase OUTPUT_CASES[] = {
    {"EmptyPath", R"sh("$@" --format=lcd picture.png ""; echo "status $?"; ls -A)sh",
     "status 4\nframe.lcd\npicture.png\n",
     std::string("pixprep: : cannot open for writing: ") + std::strerror(ENOENT) + "\n"},
    {"StandardOutputIsNeverTruncated", R"sh(set -- "$@" --format=lcd picture.png
{ "$@" /dev/stdout; "$@" /dev/stdout; } >two
printf old >appended; "$@" /dev/stdout >>appended
cat frame.lcd frame.lcd | cmp -s - two && echo "two frames"
{ printf old; cat frame.lcd; } | cmp -s - appended && echo appended
rm two appended)sh",
     "two frames\nappended\n", ""},
    {"FailedWriteKeepsTheOldOutput", NEED_STRACE R"sh(printf old >old.lcd
strace -o /dev/null -e inject=write:error=EIO:when=1 "$@" picture.png old.lcd; echo "status $?"
cat old.lcd; echo; ls -A)sh",
     "status 4\nold\nframe.lcd\nold.lcd\npicture.png\n",
     std::string("pixprep: old.lcd: cannot write: ") + std::strerror(EIO) + "\n"},
    // The shell's own report of the signal is left out.
    {"SignalLeavesNothingBehind", NEED_STRACE R"sh(printf old >old.lcd
for output in old.lcd new.lcd; do
    { strace -o /dev/null -e inject=write:signal=TERM:when=1 "$@" picture.png $output; echo "status $?"; } 2>/dev/null
done
cat old.lcd; echo; ls -A)sh",
     "status 143\nstatus 143\nold\nframe.lcd\nold.lcd\npicture.png\n", ""},
};

class PixprepOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(PixprepOutput, IsWrittenAsTheShellMay)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "set up through a POSIX shell";
    }
    const WorkFolder folder;
    std::vector<unsigned char> samples;
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 256; ++x) {
            samples.push_back(static_cast<unsigned char>((x ^ y) & 0x80U ? 255 : 0));
        }
    }
    write_whole_file(folder.path("picture.png"), png_file(256, 64, PngColour::grey, samples));
    const std::string prelude = "cd \"$1\" && shift && \"$@\" picture.png frame.lcd || exit 1\n";
    const CommandResult result = run_command(shell_script(prelude + GetParam().script) +
                                             std::vector{folder.path("")} + own_program(PIXPREP_COMMAND));
    if (result.standard_output.starts_with("skip: ")) {
        GTEST_SKIP() << result.standard_output.substr(6);
    }
    EXPECT_EQ(result.standard_output, GetParam().standard_output);
    EXPECT_EQ(result.standard_error, GetParam().standard_error);
    EXPECT_EQ(result.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixprepOutput, testing::ValuesIn(OUTPUT_CASES),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace

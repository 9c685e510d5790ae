// pixfold run as a process: every argument count and file failure, with the
// exact bytes it writes, its exit status and what it leaves in the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "folder_snapshot.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"

namespace {

// Each case runs the command in a fresh work folder of fixture files and compares both output
// streams, the exit status and the whole folder with what was expected. The expected folder is a
// snapshot taken before the run, altered only where a conversion should write. The frame to be
// written comes from the plain pixel model, not from the conversion code. The texts are matched
// byte for byte, so their spelling and newlines must equal what the command prints.
const std::string USAGE = "usage: pixfold fileName.bmp fileName.lcd\n";
const std::string MISSING = "missing argumets...\n" + USAGE;
const std::string TOO_MANY = "too many argumets...\n" + USAGE;

struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program name; bare names are in the work folder
    std::string standard_output;
    std::string standard_error;
    int exit_status;
    // The file the run leaves holding the frame of `frame_of`'s first 2110
    // bytes; every other file in the folder stays exactly as it was.
    const char* written = nullptr;
    // Used only when `written` is set. It must name a fixture of at least 2110 bytes, since it is
    // looked up with at() and that many bytes are copied from it.
    const char* frame_of = nullptr;
};

// GoogleTest finds this by argument lookup and shows the name for a failing case instead of
// dumping the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

std::string bytes_of(const auto& array) { return {array.begin(), array.end()}; }

// Random bytes: any file of 2110 bytes or more is converted, BMP or not.
void lay_out_fixtures(const std::string& folder)
{
    write_whole_file(folder + "/picture.bmp", bytes_of(random_bytes<2110>(1)));
    write_whole_file(folder + "/long.bmp", bytes_of(random_bytes<3000>(2)));
    write_whole_file(folder + "/short.bmp", bytes_of(random_bytes<2109>(3)));
    write_whole_file(folder + "/empty.bmp", "");
    // Longer than the 2048 bytes of a frame: output written over it without truncation would leave
    // 2952 bytes of 'x' at the end.
    write_whole_file(folder + "/old.lcd", std::string(5000, 'x'));
    std::filesystem::create_directory(folder + "/folder");
}

class PixfoldCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(PixfoldCommand, WritesExactlyWhatItShould)
{
    const CommandCase& c = GetParam();
    const std::string folder = make_work_folder();
    lay_out_fixtures(folder);
    FolderSnapshot expected = snapshot(folder);
    if (c.written != nullptr) {
        SourceBlock source{};
        // Taken from the snapshot, not the disk, so the input is still known when the run
        // overwrites it, as in SamePathInAndOut.
        const std::string input = expected.at(c.frame_of);
        std::copy_n(input.begin(), source.size(), source.begin());
        expected[c.written] = bytes_of(model_pages(source));
    }

    std::vector<std::string> command{PIXFOLD_COMMAND};
    for (const auto& argument : c.arguments) {
        // Absolute paths such as /dev/full pass unchanged.
        command.push_back(argument.starts_with('/') ? argument : folder + "/" + argument);
    }
    const CommandResult result = run_command(command);

    EXPECT_EQ(result.standard_output, c.standard_output);
    EXPECT_EQ(result.standard_error, c.standard_error);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(snapshot(folder), expected);
    // Reached after failed checks too, since EXPECT_ does not leave the test as ASSERT_ would.
    std::filesystem::remove_all(folder);
}

// Wrong argument counts report on standard output with status 0, file failures on standard error
// with status 1. The failing inputs paired with old.lcd show that the input is opened and read
// before the output is truncated. Names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixfoldCommand,
    testing::Values(
        CommandCase{"NoArguments", {}, MISSING, "", 0},
        CommandCase{"OneArgument", {"picture.bmp"}, MISSING, "", 0},
        CommandCase{"ThreeArguments", {"picture.bmp", "new.lcd", "extra"}, TOO_MANY, "", 0},
        CommandCase{"FourArgumentsNamingRealFiles", {"picture.bmp", "old.lcd", "long.bmp", "old.lcd"}, TOO_MANY, "", 0},
        CommandCase{"Converts", {"picture.bmp", "new.lcd"}, "", "", 0, "new.lcd", "picture.bmp"},
        CommandCase{"TruncatesLongerOutput", {"picture.bmp", "old.lcd"}, "", "", 0, "old.lcd", "picture.bmp"},
        CommandCase{"LongerInputUsesItsStart", {"long.bmp", "new.lcd"}, "", "", 0, "new.lcd", "long.bmp"},
        CommandCase{"SamePathInAndOut", {"picture.bmp", "picture.bmp"}, "", "", 0, "picture.bmp", "picture.bmp"},
        CommandCase{"MissingInput", {"absent.bmp", "new.lcd"}, "", "Error opening file.", 1},
        CommandCase{"MissingInputLeavesOutput", {"absent.bmp", "old.lcd"}, "", "Error opening file.", 1},
        CommandCase{"EmptyInput", {"empty.bmp", "old.lcd"}, "", "Error reading file.", 1},
        CommandCase{"InputOneByteShort", {"short.bmp", "new.lcd"}, "", "Error reading file.", 1},
        CommandCase{"InputIsAFolder", {"folder", "new.lcd"}, "", "Error reading file.", 1},
        CommandCase{"OutputInMissingFolder", {"picture.bmp", "absent/new.lcd"}, "", "Error opening file.", 1},
        CommandCase{"OutputIsAFolder", {"picture.bmp", "folder"}, "", "Error opening file.", 1},
        CommandCase{"OutputDeviceFull", {"picture.bmp", "/dev/full"}, "", "Error writing to file.", 1}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

}  // namespace

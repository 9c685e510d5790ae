// Both commands run as processes over one table: every argument count and
// file failure, with the exact bytes written to standard output and standard
// error, the exit status, and what is left in the folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "bytes.hpp"
#include "commands.hpp"
#include "folder_snapshot.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

enum class Reply { none, missing, too_many };

struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program name; names are in the work folder
    Reply reply;
    std::string standard_error;
    int exit_status;
    // The file the run leaves holding the conversion of `converted`; every
    // other file in the folder stays exactly as it was.
    const char* written = nullptr;
    const char* converted = nullptr;
};

// Names outside ASCII, and a space, which the command line must carry
// through unchanged on every system.
const char* const UNICODE_INPUT = "日本語.in";
const char* const UNICODE_OUTPUT = "出力 ✓.out";

// A folder cannot be read as a file anywhere, but Windows refuses to open it
// while POSIX systems open it and then fail to read it.
#ifdef _WIN32
const std::string FOLDER_INPUT_ERROR = "Error opening file.";
#else
const std::string FOLDER_INPUT_ERROR = "Error reading file.";
#endif

// Stands for a device on which every write fails as on a full disk.
const std::string FULL_DEVICE = "<full device>";

// Linux's /dev/full, or the same seen from a Windows program under wine,
// which shows the Unix root as drive Z:. Empty where there is none.
std::string full_device_path()
{
    for (const char* candidate : {"/dev/full", "Z:/dev/full"}) {
        // Not std::filesystem::exists: under wine it cannot tell of a device.
        if (std::FILE* device = std::fopen(candidate, "rb"); device != nullptr) {
            (void)std::fclose(device);
            return candidate;
        }
    }
    return "";
}

// Random bytes: any input long enough is converted, whatever it holds.
void lay_out_fixtures(const WorkFolder& folder, std::size_t input_size)
{
    write_whole_file(folder.path("input"), bytes_of(random_bytes<3000>(1)).substr(0, input_size));
    write_whole_file(folder.path(UNICODE_INPUT), bytes_of(random_bytes<3000>(4)).substr(0, input_size));
    write_whole_file(folder.path("long_input"), bytes_of(random_bytes<3000>(2)));
    write_whole_file(folder.path("short_input"), bytes_of(random_bytes<3000>(3)).substr(0, input_size - 1));
    write_whole_file(folder.path("empty_input"), "");
    write_whole_file(folder.path("old_output"), std::string(5000, 'x'));
    std::filesystem::create_directory(utf8_path(folder.path("folder")));
}

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandRun : public testing::TestWithParam<std::tuple<Command, CommandCase>> {};

TEST_P(CommandRun, WritesExactlyWhatItShould)
{
    const auto& [command, c] = GetParam();
    std::vector<std::string> arguments = own_program(command.path);
    const WorkFolder folder;
    for (const auto& argument : c.arguments) {
        if (argument != FULL_DEVICE) {
            arguments.push_back(folder.path(argument));
        } else if (const std::string device = full_device_path(); !device.empty()) {
            arguments.push_back(device);
        } else {
            GTEST_SKIP() << "no device here on which every write fails";
        }
    }
    lay_out_fixtures(folder, command.input_size);
    FolderSnapshot expected = snapshot(folder.path());
    if (c.written != nullptr) {
        expected[c.written] = command.model(expected.at(c.converted));
    }
    const CommandResult result = run_command(arguments);

    const std::string replies[] = {"", command.missing, command.too_many};
    EXPECT_EQ(result.standard_output, replies[static_cast<int>(c.reply)]);
    EXPECT_EQ(result.standard_error, c.standard_error);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(snapshot(folder.path()), expected);
}

const CommandCase CASES[] = {
    {"NoArguments", {}, Reply::missing, "", 0},
    {"OneArgument", {"input"}, Reply::missing, "", 0},
    {"ThreeArguments", {"input", "new_output", "extra"}, Reply::too_many, "", 0},
    {"FourArgumentsNamingRealFiles", {"input", "old_output", "long_input", "old_output"}, Reply::too_many, "", 0},
    {"Converts", {"input", "new_output"}, Reply::none, "", 0, "new_output", "input"},
    {"TruncatesLongerOutput", {"input", "old_output"}, Reply::none, "", 0, "old_output", "input"},
    {"LongerInputUsesItsStart", {"long_input", "new_output"}, Reply::none, "", 0, "new_output", "long_input"},
    {"SamePathInAndOut", {"input", "input"}, Reply::none, "", 0, "input", "input"},
    {"UnicodeNames", {UNICODE_INPUT, UNICODE_OUTPUT}, Reply::none, "", 0, UNICODE_OUTPUT, UNICODE_INPUT},
    {"MissingInput", {"absent", "new_output"}, Reply::none, "Error opening file.", 1},
    {"MissingInputLeavesOutput", {"absent", "old_output"}, Reply::none, "Error opening file.", 1},
    {"EmptyInput", {"empty_input", "old_output"}, Reply::none, "Error reading file.", 1},
    {"InputOneByteShort", {"short_input", "new_output"}, Reply::none, "Error reading file.", 1},
    {"InputIsAFolder", {"folder", "new_output"}, Reply::none, FOLDER_INPUT_ERROR, 1},
    {"OutputInMissingFolder", {"input", "absent/new_output"}, Reply::none, "Error opening file.", 1},
    {"OutputIsAFolder", {"input", "folder"}, Reply::none, "Error opening file.", 1},
    {"OutputDeviceFull", {"input", FULL_DEVICE}, Reply::none, "Error writing to file.", 1},
};

INSTANTIATE_TEST_SUITE_P(
    Table, CommandRun, testing::Combine(testing::Values(PIXFOLD, PIXUNFOLD), testing::ValuesIn(CASES)),
    [](const testing::TestParamInfo<CommandRun::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace

// Both commands run as processes over one table: every argument count and
// file failure, with the exact bytes written to standard output and standard
// error, the exit status, and what is left in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "bytes.hpp"
#include "folder_snapshot.hpp"
#include "image.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"

namespace {

struct Command {
    const char* name;
    const char* path;
    std::string missing;   // the reply to fewer than two paths
    std::string too_many;  // the reply to more
    std::size_t input_size;
    // The whole output for the first input_size bytes of an input, worked out
    // from the pixel formulas.
    std::function<std::string(const std::string&)> model;
};

const Command PIXFOLD{
    "pixfold",
    PIXFOLD_COMMAND,
    "missing argumets...\nusage: pixfold fileName.bmp fileName.lcd\n",
    "too many argumets...\nusage: pixfold fileName.bmp fileName.lcd\n",
    SOURCE_BLOCK_SIZE,
    [](const std::string& input) { return bytes_of(model_pages(buffer_of<SourceBlock>(input))); },
};

const Command PIXUNFOLD{
    "pixunfold",
    PIXUNFOLD_COMMAND,
    "missing arguments...\nusage: pixunfold fileName.lcd fileName.bmp\n",
    "too many arguments...\nusage: pixunfold fileName.lcd fileName.bmp\n",
    DISPLAY_IMAGE_SIZE,
    [](const std::string& input) { return bytes_of(model_bitmap(buffer_of<DisplayImage>(input))); },
};

enum class Reply { none, missing, too_many };

struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program name; bare names are in the work folder
    Reply reply;
    std::string standard_error;
    int exit_status;
    // The file the run leaves holding the conversion of `converted`; every
    // other file in the folder stays exactly as it was.
    const char* written = nullptr;
    const char* converted = nullptr;
};

// Random bytes: any input long enough is converted, whatever it holds.
void lay_out_fixtures(const std::string& folder, std::size_t input_size)
{
    write_whole_file(folder + "/input", bytes_of(random_bytes<3000>(1)).substr(0, input_size));
    write_whole_file(folder + "/long_input", bytes_of(random_bytes<3000>(2)));
    write_whole_file(folder + "/short_input", bytes_of(random_bytes<3000>(3)).substr(0, input_size - 1));
    write_whole_file(folder + "/empty_input", "");
    write_whole_file(folder + "/old_output", std::string(5000, 'x'));
    std::filesystem::create_directory(folder + "/folder");
}

void PrintTo(const Command& command, std::ostream* os) { *os << command.name; }
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandRun : public testing::TestWithParam<std::tuple<Command, CommandCase>> {};

TEST_P(CommandRun, WritesExactlyWhatItShould)
{
    const auto& [command, c] = GetParam();
    const std::string folder = make_work_folder();
    lay_out_fixtures(folder, command.input_size);
    FolderSnapshot expected = snapshot(folder);
    if (c.written != nullptr) {
        expected[c.written] = command.model(expected.at(c.converted));
    }

    std::vector<std::string> arguments{command.path};
    for (const auto& argument : c.arguments) {
        arguments.push_back(argument.starts_with('/') ? argument : folder + "/" + argument);
    }
    const CommandResult result = run_command(arguments);

    const std::string replies[] = {"", command.missing, command.too_many};
    EXPECT_EQ(result.standard_output, replies[static_cast<int>(c.reply)]);
    EXPECT_EQ(result.standard_error, c.standard_error);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(snapshot(folder), expected);
    std::filesystem::remove_all(folder);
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
    {"MissingInput", {"absent", "new_output"}, Reply::none, "Error opening file.", 1},
    {"MissingInputLeavesOutput", {"absent", "old_output"}, Reply::none, "Error opening file.", 1},
    {"EmptyInput", {"empty_input", "old_output"}, Reply::none, "Error reading file.", 1},
    {"InputOneByteShort", {"short_input", "new_output"}, Reply::none, "Error reading file.", 1},
    {"InputIsAFolder", {"folder", "new_output"}, Reply::none, "Error reading file.", 1},
    {"OutputInMissingFolder", {"input", "absent/new_output"}, Reply::none, "Error opening file.", 1},
    {"OutputIsAFolder", {"input", "folder"}, Reply::none, "Error opening file.", 1},
    {"OutputDeviceFull", {"input", "/dev/full"}, Reply::none, "Error writing to file.", 1},
};

INSTANTIATE_TEST_SUITE_P(
    Table, CommandRun, testing::Combine(testing::Values(PIXFOLD, PIXUNFOLD), testing::ValuesIn(CASES)),
    [](const testing::TestParamInfo<CommandRun::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace

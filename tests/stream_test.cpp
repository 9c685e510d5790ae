// Both commands with their standard streams in the states scripts leave them
// in: reading from a pipe that holds more than one input, and with standard
// error closed. Run through a POSIX shell, so skipped where there is none.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "bytes.hpp"
#include "commands.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

using namespace pixfold;

namespace {

class Streams : public testing::TestWithParam<Command> {
protected:
    void SetUp() override
    {
        if (!HAS_POSIX_SHELL) {
            GTEST_SKIP() << "pipes and closed descriptors are set up by a POSIX shell";
        }
    }

    std::string path(const char* name) const { return folder_.path(name); }

    // An input of the command's size, different for each seed.
    std::string write_input(const char* name, std::uint32_t seed) const
    {
        const std::string input = bytes_of(random_bytes<SOURCE_BLOCK_SIZE>(seed)).substr(0, GetParam().input_size);
        write_whole_file(path(name), input);
        return input;
    }

    // `script` run with `arguments` as $1, $2 and so on, and after them the
    // command line that starts the command.
    CommandResult run_script(const char* script, const std::vector<std::string>& arguments) const
    {
        return run_command(shell_script(script) + arguments + own_program(GetParam().path));
    }

private:
    WorkFolder folder_;
};

// Each run takes exactly its block from the pipe and leaves the rest to the
// next reader.
TEST_P(Streams, TwoInputsInOnePipeConvertInTurn)
{
    const std::string first = write_input("first", 21);
    const std::string second = write_input("second", 22);
    write_whole_file(path("both"), first + second);
    const CommandResult result = run_script(R"(both=$1 out=$2; shift 2
cat "$both" | { "$@" /dev/stdin "$out.1" && "$@" /dev/stdin "$out.2"; })",
                                            {path("both"), path("out")});
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.standard_output + result.standard_error, "");
    EXPECT_EQ(read_whole_file(path("out.1")), GetParam().model(first));
    EXPECT_EQ(read_whole_file(path("out.2")), GetParam().model(second));
}

// With standard error closed, a file the command opens must not take its
// descriptor, 2, or a message meant for standard error could go into it. The
// command's write is made to fail and to tell the descriptor it was for;
// with standard error open the same run shows the message.
TEST_P(Streams, ClosedStandardErrorIsNeverTheOutput)
{
    if (std::string(FAILING_FWRITE_LIBRARY).empty()) {
        GTEST_SKIP() << "no LD_PRELOAD library to make writes fail in this build";
    }
    write_input("input", 23);
    const char* const run = R"(library=$1 input=$2 output=$3; shift 3
LD_PRELOAD=$library "$@" "$input" "$output" 2>"$output.stderr"; echo "status $?"
LD_PRELOAD=$library "$@" "$input" "$output.closed" 2>&-; echo "status $?")";
    const CommandResult result = run_script(run, {FAILING_FWRITE_LIBRARY, path("input"), path("output")});

    const std::regex failed_write(R"(fwrite to descriptor ([0-9]+)\nstatus 1\n)");
    std::vector<int> descriptors;
    for (std::sregex_iterator match(result.standard_output.begin(), result.standard_output.end(), failed_write), end;
         match != end; ++match) {
        descriptors.push_back(std::stoi((*match)[1]));
    }
    ASSERT_EQ(descriptors.size(), 2U) << result.standard_output;
    EXPECT_GT(descriptors[0], 2);
    EXPECT_GT(descriptors[1], 2) << "the output was opened as a standard descriptor";
    EXPECT_EQ(read_whole_file(path("output.stderr")), "Error writing to file.");
    EXPECT_FALSE(std::filesystem::exists(path("output")));
    EXPECT_FALSE(std::filesystem::exists(path("output.closed")));
}

INSTANTIATE_TEST_SUITE_P(Commands, Streams, testing::Values(PIXFOLD, PIXUNFOLD),
                         [](const testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace

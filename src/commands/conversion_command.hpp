// The whole run of a command that turns one fixed-size block into another:
// pixfold and pixunfold, which differ only in their usage texts and their
// conversion. The blocks live on the stack; nothing is allocated.
#pragma once

#include <cstdlib>

#include "command_line.hpp"
#include "file_io.hpp"
#include "platform.hpp"

namespace pixfold {

// Runs the command with the arguments its entry point was given: with two
// paths, reads the first input.size() bytes of the file argv[1] names,
// converts them with `convert` and writes the output block as the whole
// content of argv[2]. The output is opened only after the input has been
// read in full and closed, so a failed read leaves the output path untouched
// and both paths may name the same file; a failed write leaves it as it was.
// Returns the exit status the command ends with:
//   0  the output is written, or the argument count was wrong (the
//      complaint and the usage line are on standard output, no file opened)
//   1  the standard streams cannot be made safe, or a file failed (its fixed
//      message is on standard error)
template <typename Input, typename Output>
int run_conversion(int argc, const NativeChar* const* argv, const UsageTexts& usage,
                   void (&convert)(const Input& input, Output& output))
{
    if (!prepare_standard_streams()) {
        return EXIT_FAILURE;
    }
    if (!has_two_paths(argc, usage)) {
        return EXIT_SUCCESS;
    }
    Input input{};
    Output output{};
    if (const FileStatus read = read_file_start(argv[1], input); read != FileStatus::done) {
        return report_failure(read);
    }
    convert(input, output);
    if (const FileStatus written = write_file(argv[2], output); written != FileStatus::done) {
        return report_failure(written);
    }
    return EXIT_SUCCESS;
}

}  // namespace pixfold

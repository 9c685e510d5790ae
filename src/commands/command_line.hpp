// What both commands share at the command line: the argument check (exactly
// two paths after the program name) and the report of a file failure.
#pragma once

#include "file_io.hpp"

namespace pixfold {

// A command's answers to a wrong argument count, each ending in a line break.
struct UsageTexts {
    const char* too_many;
    const char* missing;
    const char* usage;
};

// True when `argc` counts the program name and two paths. Otherwise writes
// the complaint and then the usage line to standard output and returns false;
// the command then ends with status 0 without opening any file.
bool has_two_paths(int argc, const UsageTexts& texts);

// Writes the fixed message for a failed `status` to standard error and
// returns the exit status a command ends with after it, 1.
int report_failure(FileStatus status);

}  // namespace pixfold

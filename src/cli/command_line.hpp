// The argument check both commands share: exactly two paths after the
// program name.
#pragma once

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

// Runs a program as its own process, the way a shell would, and captures
// what it wrote.
#pragma once

#include <string>
#include <vector>

struct CommandResult {
    int exit_status;  // -1 when the process did not exit normally
    std::string standard_output;
    std::string standard_error;
};

// arguments[0] is the program's path; every argument is UTF-8. Standard input
// is the null device.
CommandResult run_command(const std::vector<std::string>& arguments);

// The command line that starts one of the project's own programs, to which
// its arguments are appended. In a cross build run under qemu-user that goes
// through the emulator, since a program under qemu-user cannot start another
// foreign one; a Windows build under wine starts Windows programs itself.
std::vector<std::string> own_program(const std::string& path);

// `arguments` appended to `command`.
std::vector<std::string> operator+(std::vector<std::string> command, const std::vector<std::string>& arguments);

#ifdef _WIN32
inline constexpr bool HAS_POSIX_SHELL = false;
#else
inline constexpr bool HAS_POSIX_SHELL = true;
#endif

// /bin/sh running `script`, with the arguments appended after it as $1, $2...
std::vector<std::string> shell_script(const std::string& script);

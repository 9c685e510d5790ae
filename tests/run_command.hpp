// Runs a built command as its own process, the way a shell would, and
// captures what it wrote.
#pragma once

#include <string>
#include <vector>

struct CommandResult {
    int exit_status;  // -1 when the process did not exit normally
    std::string standard_output;
    std::string standard_error;
};

// arguments[0] is the program's path. Standard input is /dev/null.
CommandResult run_command(const std::vector<std::string>& arguments);

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& content);

// A fresh, empty folder for one test.
std::string make_work_folder();

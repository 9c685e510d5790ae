/*
 * Commands are plain lists of words, joined with + and handed to run_command as one list.
 */
#include "run_command.hpp"

#include <sstream>

std::vector<std::string> own_program(const std::string& path)
{
    std::vector<std::string> command;
    std::istringstream emulator(PROGRAM_EMULATOR);
    // Words are split at '|', so one may hold spaces.
    for (std::string word; std::getline(emulator, word, '|');) {
        command.push_back(word);
    }
    command.push_back(path);
    return command;
}

std::vector<std::string> operator+(std::vector<std::string> command, const std::vector<std::string>& arguments)
{
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// The last word becomes $0, so appended arguments start at $1.
std::vector<std::string> shell_script(const std::string& script) { return {"/bin/sh", "-c", script, "sh"}; }

// This build's pixprep, run by the tests.
#pragma once

#include <string>
#include <vector>

#include "run_command.hpp"

// pixprep with `arguments`, as the build made it (PIXPREP_COMMAND), under
// the build's emulator where it has one.
inline CommandResult pixprep(const std::vector<std::string>& arguments)
{
    return run_command(own_program(PIXPREP_COMMAND) + arguments);
}

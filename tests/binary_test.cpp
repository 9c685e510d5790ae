// The shipped executable as the loader sees it.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "run_command.hpp"

namespace {

std::set<std::string> needed_libraries(const std::string& executable)
{
    const CommandResult dynamic = run_command({"/bin/sh", "-c", "readelf -d \"$1\"", "sh", executable});
    EXPECT_EQ(dynamic.exit_status, 0) << dynamic.standard_error;
    std::set<std::string> libraries;
    const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator match(dynamic.standard_output.begin(), dynamic.standard_output.end(), needed), end;
         match != end; ++match) {
        libraries.insert((*match)[1]);
    }
    return libraries;
}

// Loading the C++ runtime alone would cost many times a whole conversion.
TEST(Binary, LoadsOnlyTheCLibrary)
{
    for (const char* command : {PIXFOLD_COMMAND, PIXUNFOLD_COMMAND}) {
        EXPECT_EQ(needed_libraries(command), std::set<std::string>{"libc.so.6"}) << command;
    }
}

}  // namespace

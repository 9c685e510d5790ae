#include "command_line.hpp"

#include <cstdio>
#include <cstdlib>

namespace pixfold {

bool has_two_paths(int argc, const UsageTexts& texts)
{
    if (argc == 3) {
        return true;
    }
    // The answer to a wrong count is status 0 whether or not it could be shown.
    (void)std::fputs(argc > 3 ? texts.too_many : texts.missing, stdout);
    (void)std::fputs(texts.usage, stdout);
    return false;
}

int report_failure(FileStatus status)
{
    // Status 1 tells of the failure even where standard error cannot.
    (void)std::fputs(message_of(status), stderr);
    return EXIT_FAILURE;
}

}  // namespace pixfold

/*
 * Screens a command's argument count, printing its texts on a mismatch.
 */
#include "command_line.hpp"

#include <cstdio>

bool has_two_paths(int argc, const UsageTexts& texts)
{
    if (argc == 3) {
        return true;
    }
    // An argc of 2, one path, picks `missing`.
    std::fputs(argc > 3 ? texts.too_many : texts.missing, stdout);
    std::fputs(texts.usage, stdout);
    return false;
}

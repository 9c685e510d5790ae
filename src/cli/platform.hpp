// The one place where the commands differ between POSIX systems and Windows.
// Windows hands a program its arguments in the ANSI code page unless it asks
// for them as UTF-16 through wmain, and opens such names only through the
// wide-character calls; everywhere else a path is a byte string.
#pragma once

#include <cstdio>

#ifdef _WIN32
using NativeChar = wchar_t;
#define COMMAND_ENTRY_POINT wmain
#else
using NativeChar = char;
#define COMMAND_ENTRY_POINT main
#endif

// A command's entry point takes its arguments in the system's own form:
//   int COMMAND_ENTRY_POINT(int argc, NativeChar* argv[])

// Makes standard input, output and error safe to use before anything else is
// opened. On POSIX systems a descriptor 0 to 2 that the caller left closed is
// opened onto the null device, so that no file the command opens can take its
// number and receive its messages; if that is impossible the process ends
// with status 1. On Windows standard output and error are put in binary mode,
// so a line break is one line feed there too.
void prepare_standard_streams();

// Opens the file at `path` for reading or for writing (creating or truncating
// it) in binary mode, as fopen does, or returns nullptr.
std::FILE* open_for_reading(const NativeChar* path);
std::FILE* open_for_writing(const NativeChar* path);

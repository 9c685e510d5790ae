// The one place where the commands differ between POSIX systems and Windows.
// Windows hands a program its arguments in the ANSI code page unless it asks
// for them as UTF-16 through wmain, and opens such names only through the
// wide-character calls; everywhere else a path is a byte string.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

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
// number and receive its messages; false when that is impossible, and the
// command then ends with status 1. On Windows standard output and error are
// put in binary mode, so a line break is one line feed there too.
bool prepare_standard_streams();

// Opens the file at `path` for reading in binary mode, as fopen does, or
// returns nullptr.
std::FILE* open_for_reading(const NativeChar* path);

// The size in bytes of what `stream` reads when it is a regular file; nothing
// for a pipe, a device or anything else, and when the system cannot tell.
std::optional<std::uint64_t> regular_file_size(std::FILE* stream);

// The longest path, terminator included, that an output is replaced through;
// a longer one is written in place.
inline constexpr std::size_t OUTPUT_PATH_CAPACITY = 4096;

// An output being written. When `replaces` is set, the bytes go to a new file
// in the output's folder, `temporary`, which takes the place of the output's
// file, `target`, only once it is whole; otherwise they go to the output
// itself.
struct OutputFile {
    std::FILE* stream = nullptr;
    bool replaces = false;
    std::array<NativeChar, OUTPUT_PATH_CAPACITY> target{};
    std::array<NativeChar, OUTPUT_PATH_CAPACITY> temporary{};
};

// Opens the output at `path` for writing in binary mode; false when it cannot
// be opened, and then nothing has changed.
//  - A regular file, or a path where nothing is yet, is replaced: the bytes go
//    to a new file beside it, with the permissions of the file it replaces (or
//    those a new file gets). A symbolic link is followed, and the file it
//    names is the one replaced; the link stays.
//  - A device, a pipe or standard output is written directly.
//  - An existing file that cannot be opened for writing is refused, as fopen
//    refuses it; one whose folder takes no new file is written in place,
//    truncated first, as fopen's "wb" does.
bool open_output(const NativeChar* path, OutputFile& output);

// Puts the file at `replacement` in the place of the one at `target`, in one
// step where the system can: a reader sees the old file or the new one,
// never neither. False when the system refuses; both are then as they were.
bool replace_file(const NativeChar* replacement, const NativeChar* target);

// Removes the file at `path`, if the system lets it.
void remove_file(const NativeChar* path);

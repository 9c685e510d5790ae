// The one place where the commands differ between POSIX systems and Windows.
// Windows hands a program its arguments in the ANSI code page unless it asks
// for them as UTF-16 through wmain, and opens such names only through the
// wide-character calls; everywhere else a path is a byte string.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

namespace pixfold {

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
// command then ends with status 1. On Windows standard input, output and
// error are put in binary mode, so a line break is one line feed there too
// and a picture read from standard input reaches the command byte for byte.
bool prepare_standard_streams();

// Opens the file at `path` for reading in binary mode, as fopen does, or
// returns nullptr.
std::FILE* open_for_reading(const NativeChar* path);

// The size in bytes of what `stream` reads when it is a regular file; nothing
// for a pipe, a device or anything else, and when the system cannot tell.
std::optional<std::uint64_t> regular_file_size(std::FILE* stream);

// How writing an output ended.
enum class OutputStatus {
    written,
    cannot_open,   // the output cannot be opened for writing; nothing has changed
    cannot_write,  // the system did not accept every byte, or closing the file failed
    withdrawn,     // the caller's check, asked once every byte was taken, said no
};

// A caller's last word on an output: asked once the system has taken every
// byte and closed the file, and before a new file takes the old one's place.
// False withdraws the output: a replaced file is then as it was and the new
// one is gone; an output written in place or directly keeps what reached it.
struct OutputCheck {
    bool (*accept)(void* context);
    void* context;
};

// Writes `bytes` as the whole content of the output at `path` and closes it,
// the way a shell redirection (`>`) may open it and no other way: where the
// system refuses the redirection, the output is refused (cannot_open), and
// nothing is created or changed. On a failure errno says why.
//  - A regular file, or a path where nothing is yet, is replaced: the bytes
//    go to a new file in the folder the opened file is in, which takes its
//    place only once the system has accepted every byte and closed it. It
//    keeps the old file's permission bits, owner and group (each as far as
//    the system lets them be kept), and on Linux its extended attributes,
//    access control list among them. A symbolic link is followed as the
//    system follows it, and stays. On a failure the old file is as it was,
//    no new file is left beside it, and an output the run created is removed,
//    as they are when SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGXFSZ ends the run.
//  - Where the file may be written but not replaced (the folder takes no new
//    file, the rename is refused, a mount point, attributes that cannot be
//    carried over), it is written in place, truncated first as `>` does; a
//    failure then leaves in it what reached it.
//  - A device, a pipe or a socket is written as it was opened, and so is
//    /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N, which name a
//    descriptor the process already has: the bytes go through that
//    descriptor, at its offset and with its O_APPEND, and nothing is
//    truncated.
// A path of any length is written so, through folder descriptors.
// On Windows a file is replaced by the system's replacing rename, keeping
// its attributes; a device (NUL, CON) is written directly; the new file is
// deleted when Ctrl+C, Ctrl+Break or closing the console ends the run; and a
// path of 4096 characters or more is refused.
OutputStatus write_output_file(const NativeChar* path, std::span<const unsigned char> bytes,
                               const OutputCheck* check = nullptr);

}  // namespace pixfold

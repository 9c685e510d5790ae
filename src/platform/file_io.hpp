// Whole-block file transfers for the commands. Each function either does all
// of its job or says, as a value, what went wrong; nothing here writes a
// message or ends the process. message_of gives a command the fixed text it
// shows for a failure.
#pragma once

#include <span>

#include "platform.hpp"

namespace pixfold {

enum class FileStatus {
    done,
    cannot_open,   // a file cannot be opened
    cannot_read,   // the input holds fewer bytes than asked for, or reading fails
    cannot_write,  // the system did not accept every byte of the output, or closing it failed
};

// Reads the first buffer.size() bytes of the file at `path` into `buffer` and
// closes the file. Bytes past them are never read, so from a pipe they stay
// for the next reader.
//   cannot_open  the file cannot be opened for reading
//   cannot_read  it holds fewer bytes, or reading fails
FileStatus read_file_start(const NativeChar* path, std::span<unsigned char> buffer);

// Writes `bytes` as the whole content of the output at `path` (see
// write_output_file for how each kind of output is written) and closes it.
//   cannot_open   the output cannot be opened for writing
//   cannot_write  the system did not accept every byte, or closing the file
//                 failed (a full disk, an I/O error)
// On a failure errno says why; a file the output replaces is as it was, and
// no new file is left beside it; only an output written in place or
// directly keeps what reached it. Success means the system took all of the
// bytes and closed the file; the data is not forced onto the disk, so a
// failure while the system writes it out later is not seen.
FileStatus write_file(const NativeChar* path, std::span<const unsigned char> bytes);

// The text a command writes to standard error for a failure, with no line
// break, file name or cause: "Error opening file.", "Error reading file." or
// "Error writing to file.".
const char* message_of(FileStatus status);

}  // namespace pixfold

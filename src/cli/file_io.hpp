// Whole-block file transfers for the commands. Each function either does all
// of its job or writes one fixed message to standard error (no line break, no
// file name, no cause) and ends the process with status 1, so a caller never
// sees a failure.
#pragma once

#include <span>

// Reads the first buffer.size() bytes of the file at `path` into `buffer` and
// closes the file. Bytes past them are never read.
//   "Error opening file."  the file cannot be opened for reading
//   "Error reading file."  it holds fewer bytes, or reading fails
void read_file_start(const char* path, std::span<unsigned char> buffer);

// Creates or truncates the file at `path`, writes `bytes` to it and closes it.
//   "Error opening file."     the file cannot be opened for writing
//   "Error writing to file."  a byte did not reach the file, including a
//                             failure that only shows when the stream is
//                             flushed on closing (a full disk, an I/O error)
// Whatever reached the file before a failure stays there.
void write_file(const char* path, std::span<const unsigned char> bytes);

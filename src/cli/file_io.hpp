// Whole-block file transfers for the commands. Each function either does all
// of its job or writes one fixed message to standard error (no line break, no
// file name, no cause) and ends the process with status 1, so a caller never
// sees a failure.
#pragma once

#include <span>

#include "platform.hpp"

// Reads the first buffer.size() bytes of the file at `path` into `buffer` and
// closes the file. Bytes past them are never read, so from a pipe they stay
// for the next reader.
//   "Error opening file."  the file cannot be opened for reading
//   "Error reading file."  it holds fewer bytes, or reading fails
void read_file_start(const NativeChar* path, std::span<unsigned char> buffer);

// Creates or truncates the file at `path`, writes `bytes` to it and closes it.
//   "Error opening file."     the file cannot be opened for writing
//   "Error writing to file."  the system did not accept every byte, or
//                             closing the file failed (a full disk, an I/O
//                             error)
// Success means the system took all of the bytes and closed the file; the
// data is not forced onto the disk, so a failure while the system writes it
// out later is not seen. Whatever reached the file before a failure stays
// there.
void write_file(const NativeChar* path, std::span<const unsigned char> bytes);

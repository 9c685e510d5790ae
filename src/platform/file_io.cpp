#include "file_io.hpp"

#include <cstdio>

namespace pixfold {

namespace {

// Unbuffered, a stream hands each block to the system as it is: a read takes
// no byte past the block it asks for, so from a pipe the rest stays for the
// next reader, and a failed write shows in fwrite's result on every C runtime.
void unbuffer(std::FILE* stream) { (void)std::setvbuf(stream, nullptr, _IONBF, 0); }

}  // namespace

FileStatus read_file_start(const NativeChar* path, std::span<unsigned char> buffer)
{
    std::FILE* input = open_for_reading(path);
    if (input == nullptr) {
        return FileStatus::cannot_open;
    }
    unbuffer(input);
    const bool read = std::fread(buffer.data(), 1, buffer.size(), input) == buffer.size();
    // Nothing read can be lost on closing, so its result does not matter.
    (void)std::fclose(input);
    return read ? FileStatus::done : FileStatus::cannot_read;
}

FileStatus write_file(const NativeChar* path, std::span<const unsigned char> bytes)
{
    switch (write_output_file(path, bytes)) {
    case OutputStatus::written: return FileStatus::done;
    case OutputStatus::cannot_open: return FileStatus::cannot_open;
    case OutputStatus::cannot_write:
    case OutputStatus::withdrawn: return FileStatus::cannot_write;
    }
    return FileStatus::cannot_write;
}

const char* message_of(FileStatus status)
{
    switch (status) {
    case FileStatus::done:
        return "";
    case FileStatus::cannot_open:
        return "Error opening file.";
    case FileStatus::cannot_read:
        return "Error reading file.";
    case FileStatus::cannot_write:
        return "Error writing to file.";
    }
    return "";
}

}  // namespace pixfold

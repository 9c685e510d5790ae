#include "file_io.hpp"

#include <cstdio>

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
    OutputFile output;
    if (!open_output(path, output)) {
        return FileStatus::cannot_open;
    }
    unbuffer(output.stream);
    // The stream is unbuffered, so the bytes go to the system in fwrite. The
    // flush is there in case a C runtime buffers all the same: some drop the
    // error of the flush that fclose does.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), output.stream) == bytes.size() &&
                         std::fflush(output.stream) == 0 && std::ferror(output.stream) == 0;
    return finish_output(output, written) ? FileStatus::done : FileStatus::cannot_write;
}

bool finish_output(OutputFile& output, bool written)
{
    const bool closed = std::fclose(output.stream) == 0;
    output.stream = nullptr;
    if (!output.replaces) {
        return written && closed;
    }
    if (written && closed && replace_file(output.temporary.data(), output.target.data())) {
        return true;
    }
    remove_file(output.temporary.data());
    return false;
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

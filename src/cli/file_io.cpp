#include "file_io.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// exit() flushes and closes every stream still open. Status 1 tells of the
// failure even where standard error cannot.
[[noreturn]] void fail(const char* message)
{
    (void)std::fputs(message, stderr);
    std::exit(EXIT_FAILURE);
}

// Unbuffered, a stream hands each block to the system as it is: a read takes
// no byte past the block it asks for, so from a pipe the rest stays for the
// next reader, and a failed write shows in fwrite's result on every C runtime.
std::FILE* unbuffered(std::FILE* stream)
{
    if (stream != nullptr) {
        (void)std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    return stream;
}

}  // namespace

void read_file_start(const NativeChar* path, std::span<unsigned char> buffer)
{
    std::FILE* input = unbuffered(open_for_reading(path));
    if (input == nullptr) {
        fail("Error opening file.");
    }
    if (std::fread(buffer.data(), 1, buffer.size(), input) != buffer.size()) {
        fail("Error reading file.");
    }
    // Nothing read can be lost on closing, so its result does not matter.
    (void)std::fclose(input);
}

void write_file(const NativeChar* path, std::span<const unsigned char> bytes)
{
    std::FILE* output = unbuffered(open_for_writing(path));
    if (output == nullptr) {
        fail("Error opening file.");
    }
    // The stream is unbuffered, so the bytes go to the system in fwrite. The
    // flush is there in case a C runtime buffers all the same: some drop the
    // error of the flush that fclose does.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), output) == bytes.size() &&
                         std::fflush(output) == 0 && std::ferror(output) == 0;
    if (std::fclose(output) != 0 || !written) {
        fail("Error writing to file.");
    }
}

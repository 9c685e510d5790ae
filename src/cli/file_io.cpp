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

}  // namespace

void read_file_start(const char* path, std::span<unsigned char> buffer)
{
    std::FILE* input = std::fopen(path, "rb");
    if (input == nullptr) {
        fail("Error opening file.");
    }
    if (std::fread(buffer.data(), 1, buffer.size(), input) != buffer.size()) {
        fail("Error reading file.");
    }
    // Nothing read can be lost on closing, so its result does not matter.
    (void)std::fclose(input);
}

void write_file(const char* path, std::span<const unsigned char> bytes)
{
    std::FILE* output = std::fopen(path, "wb");
    if (output == nullptr) {
        fail("Error opening file.");
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), output) != bytes.size()) {
        fail("Error writing to file.");
    }
    // A small block is only buffered by fwrite; it reaches the file when the
    // stream is flushed on closing, and that is where a full disk shows.
    const bool stream_failed = std::ferror(output) != 0;
    if (std::fclose(output) != 0 || stream_failed) {
        fail("Error writing to file.");
    }
}

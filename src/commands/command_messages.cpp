/*
 * Builds complaints on standard error piece by piece through put, and sends a command's bytes to
 * standard output or a file, turning a failure into a complaint that ends with the text for errno.
 */
#include "command_messages.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "file_io.hpp"
#include "native_text.hpp"

namespace pixfold {

void put(const char* text) { (void)std::fputs(text, stderr); }

void put(std::uint64_t number)
{
    std::array<char, 24> digits{};
    // 18446744073709551615, the largest value, has 20 digits, so the conversion always fits;
    // to_chars writes no terminator, and the byte held back leaves room for it.
    auto* const end = std::to_chars(digits.data(), digits.data() + digits.size() - 1, number).ptr;
    *end = '\0';
    put(digits.data());
}

void complain(const char* command, const NativeChar* path, std::initializer_list<const char*> cause)
{
    put(command);
    put(": ");
    put_native(path, stderr);
    put(": ");
    for (const char* part : cause) {
        put(part);
    }
    put("\n");
}

bool write_output(const char* command, const NativeChar* path, std::span<const unsigned char> bytes)
{
    if (is_standard_stream(path)) {
        // fwrite may only fill the buffer, so a full disk can first show at the flush.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) {
            return true;
        }
        complain(command, path, {"cannot write: ", std::strerror(errno)});
        return false;
    }
    const FileStatus status = write_file(path, bytes);
    // Copied at once, before another library call can overwrite errno.
    const int cause = errno;
    if (status == FileStatus::done) {
        return true;
    }
    complain(command, path,
             {status == FileStatus::cannot_open ? "cannot open for writing: " : "cannot write: ", std::strerror(cause)});
    return false;
}

}  // namespace pixfold

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform.hpp"

namespace {

std::FILE* open_unbuffered(const char* path, const char* mode)
{
    std::FILE* stream = std::fopen(path, mode);
    if (stream != nullptr) {
        (void)std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    return stream;
}

}  // namespace

void prepare_standard_streams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        // open() takes the lowest free number, which is this one: the lower
        // ones are open by now.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != descriptor) {
            std::exit(EXIT_FAILURE);
        }
    }
}

std::FILE* open_for_reading(const char* path) { return open_unbuffered(path, "rb"); }

std::FILE* open_for_writing(const char* path) { return open_unbuffered(path, "wb"); }

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform.hpp"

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

std::FILE* open_for_reading(const char* path) { return std::fopen(path, "rb"); }

std::FILE* open_for_writing(const char* path) { return std::fopen(path, "wb"); }

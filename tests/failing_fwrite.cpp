// Loaded into a command with LD_PRELOAD, makes every fwrite the command calls
// fail as an I/O error would, and tells on standard output which descriptor
// the failed write was meant for. The C library's own writes of messages
// still go through.
#include <cerrno>
#include <cstdio>

extern "C" std::size_t fwrite(const void* /*data*/, std::size_t /*size*/, std::size_t /*count*/, std::FILE* stream)
{
    (void)std::printf("fwrite to descriptor %d\n", fileno(stream));
    errno = EIO;
    return 0;
}

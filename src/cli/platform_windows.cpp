#include <fcntl.h>
#include <io.h>
#include <share.h>

#include "platform.hpp"

namespace {

std::FILE* open_unbuffered(const wchar_t* path, const wchar_t* mode)
{
    // _wfopen with fopen's sharing, under the name MSVC does not deprecate.
    std::FILE* stream = _wfsopen(path, mode, _SH_DENYNO);
    if (stream != nullptr) {
        (void)std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    return stream;
}

}  // namespace

void prepare_standard_streams()
{
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

std::FILE* open_for_reading(const wchar_t* path) { return open_unbuffered(path, L"rb"); }

std::FILE* open_for_writing(const wchar_t* path) { return open_unbuffered(path, L"wb"); }

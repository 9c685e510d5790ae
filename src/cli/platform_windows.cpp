#include <fcntl.h>
#include <io.h>
#include <share.h>

#include "platform.hpp"

void prepare_standard_streams()
{
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

// _wfopen with fopen's sharing, under the name MSVC does not deprecate.
std::FILE* open_for_reading(const wchar_t* path) { return _wfsopen(path, L"rb", _SH_DENYNO); }

std::FILE* open_for_writing(const wchar_t* path) { return _wfsopen(path, L"wb", _SH_DENYNO); }

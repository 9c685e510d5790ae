#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform.hpp"

namespace {

using Path = std::array<wchar_t, OUTPUT_PATH_CAPACITY>;

// The prefix of the new file's name beside the output; GetTempFileNameW adds
// a number and ".tmp".
constexpr const wchar_t* TEMPORARY_PREFIX = L"pxf";

bool put_at(Path& path, std::size_t length, std::wstring_view text)
{
    if (length + text.size() >= path.size()) {
        return false;
    }
    wchar_t* end = std::copy(text.begin(), text.end(), path.data() + length);
    *end = L'\0';
    return true;
}

// _wfopen with fopen's sharing, under the name MSVC does not deprecate.
std::FILE* open_shared(const wchar_t* path, const wchar_t* mode) { return _wfsopen(path, mode, _SH_DENYNO); }

bool open_directly(const wchar_t* path, OutputFile& output)
{
    output.replaces = false;
    output.stream = open_shared(path, L"wb");
    return output.stream != nullptr;
}

enum class Kind { missing, file, other };

// What is at `path`, and for a file the path of the file itself, through any
// symbolic link, in `target`. A device (NUL, CON) and a pipe are "other".
Kind examine(const wchar_t* path, Path& target)
{
    const HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND;
        return missing && put_at(target, 0, path) ? Kind::missing : Kind::other;
    }
    Kind kind = Kind::other;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const bool is_link = (GetFileAttributesW(path) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const DWORD length = is_link ? GetFinalPathNameByHandleW(handle, target.data(),
                                                                 static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED)
                                     : 0;
        if (is_link ? length > 0 && length < target.size() : put_at(target, 0, path)) {
            kind = Kind::file;
        }
    }
    (void)CloseHandle(handle);
    return kind;
}

// The folder part of `path` into `folder`: "." for a name in the working
// folder.
bool folder_of(const Path& path, Path& folder)
{
    const std::wstring_view text(path.data());
    const std::size_t separator = text.find_last_of(L"\\/:");
    if (separator == std::wstring_view::npos) {
        return put_at(folder, 0, L".");
    }
    return put_at(folder, 0, std::wstring_view(text.data(), separator + 1));
}

}  // namespace

bool prepare_standard_streams()
{
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
    return true;
}

std::FILE* open_for_reading(const wchar_t* path) { return open_shared(path, L"rb"); }

// _fstat64, for a size past 2 GiB, which the plain fstat of 32-bit sizes
// would not give.
std::optional<std::uint64_t> regular_file_size(std::FILE* stream)
{
    struct _stat64 status {};
    if (_fstat64(_fileno(stream), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG ||
        status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

bool open_output(const wchar_t* path, OutputFile& output)
{
    const Kind kind = examine(path, output.target);
    if (kind == Kind::other) {
        return open_directly(path, output);
    }
    const bool exists = kind == Kind::file;
    if (exists) {
        // The file is refused where fopen would refuse to write it.
        std::FILE* probe = open_shared(output.target.data(), L"r+b");
        if (probe == nullptr) {
            return false;
        }
        (void)std::fclose(probe);
    }
    Path folder{};
    if (!folder_of(output.target, folder)) {
        return open_directly(path, output);
    }
    // Creates the new file, with a name no other file in the folder has.
    if (GetTempFileNameW(folder.data(), TEMPORARY_PREFIX, 0, output.temporary.data()) == 0) {
        const bool folder_refuses = GetLastError() == ERROR_ACCESS_DENIED;
        return exists && folder_refuses && open_directly(output.target.data(), output);
    }
    output.stream = open_shared(output.temporary.data(), L"wb");
    if (output.stream == nullptr) {
        remove_file(output.temporary.data());
        return false;
    }
    if (exists) {
        const DWORD attributes = GetFileAttributesW(output.target.data());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            (void)SetFileAttributesW(output.temporary.data(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
        }
    }
    output.replaces = true;
    return true;
}

bool replace_file(const wchar_t* replacement, const wchar_t* target)
{
    return MoveFileExW(replacement, target, MOVEFILE_REPLACE_EXISTING) != 0;
}

void remove_file(const wchar_t* path) { (void)DeleteFileW(path); }

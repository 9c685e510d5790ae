#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include "platform.hpp"

namespace pixfold {

namespace {

// The longest path, terminator included, that an output is replaced
// through; a longer one is refused.
constexpr std::size_t PATH_CAPACITY = 4096;
using Path = std::array<wchar_t, PATH_CAPACITY>;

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

// Writes `bytes` through `stream`, unbuffered so that a failed write shows
// in fwrite's result on every C runtime, and closes it.
bool write_and_close(std::FILE* stream, std::span<const unsigned char> bytes)
{
    (void)std::setvbuf(stream, nullptr, _IONBF, 0);
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
                         std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const int write_error = errno == 0 ? EIO : errno;
    const bool closed = std::fclose(stream) == 0;
    if (!written) {
        errno = write_error;
    }
    return written && closed;
}

// Written straight into the output, which the caller's check can then only
// withdraw, not keep as it was.
OutputStatus write_directly(const wchar_t* path, std::span<const unsigned char> bytes, const OutputCheck* check)
{
    std::FILE* const stream = open_shared(path, L"wb");
    if (stream == nullptr) {
        return OutputStatus::cannot_open;
    }
    if (!write_and_close(stream, bytes)) {
        return OutputStatus::cannot_write;
    }
    return check != nullptr && !check->accept(check->context) ? OutputStatus::withdrawn : OutputStatus::written;
}

enum class Kind { missing, file, other, too_long };

// What is at `path`, and for a file the path of the file itself, through any
// symbolic link, in `target`. A device (NUL, CON) and a pipe are "other"; a
// file whose path does not fit in `target` is "too_long".
Kind examine(const wchar_t* path, Path& target)
{
    const HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            return Kind::other;
        }
        return put_at(target, 0, path) ? Kind::missing : Kind::too_long;
    }
    Kind kind = Kind::other;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const bool is_link = (GetFileAttributesW(path) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        const DWORD capacity = static_cast<DWORD>(target.size());
        const DWORD length =
            is_link ? GetFinalPathNameByHandleW(handle, target.data(), capacity, FILE_NAME_NORMALIZED) : 0;
        const bool fits = is_link ? length > 0 && length < target.size() : put_at(target, 0, path);
        kind = fits ? Kind::file : Kind::too_long;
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

// The new file not yet in place, deleted should Ctrl+C, Ctrl+Break or the
// console closing end the process first. The handler runs on a thread of
// its own while the new file is open; the file is shared for deletion, so
// the system deletes it as the process ends and closes it.
Path pending_temporary{};
volatile LONG temporary_pending = 0;

BOOL WINAPI delete_pending_temporary(DWORD /*event*/)
{
    if (InterlockedCompareExchange(&temporary_pending, 0, 1) == 1) {
        (void)DeleteFileW(pending_temporary.data());
    }
    // The default handler then ends the process.
    return FALSE;
}

// Opens the new file that GetTempFileNameW made, shared for deletion.
std::FILE* open_temporary(const wchar_t* path)
{
    const HANDLE handle = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the C runtime takes the handle as a number
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        (void)CloseHandle(handle);
        return nullptr;
    }
    std::FILE* const stream = _wfdopen(descriptor, L"wb");
    if (stream == nullptr) {
        (void)_close(descriptor);
    }
    return stream;
}

void delete_temporary()
{
    if (InterlockedCompareExchange(&temporary_pending, 0, 1) == 1) {
        (void)DeleteFileW(pending_temporary.data());
    }
}

}  // namespace

bool prepare_standard_streams()
{
    (void)_setmode(_fileno(stdin), _O_BINARY);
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

OutputStatus write_output_file(const wchar_t* path, std::span<const unsigned char> bytes, const OutputCheck* check)
{
    if (*path == L'\0') {
        errno = ENOENT;
        return OutputStatus::cannot_open;
    }
    Path target{};
    const Kind kind = examine(path, target);
    if (kind == Kind::other) {
        return write_directly(path, bytes, check);
    }
    if (kind == Kind::too_long) {
        errno = ENAMETOOLONG;
        return OutputStatus::cannot_open;
    }
    const bool exists = kind == Kind::file;
    if (exists) {
        // The file is refused where fopen would refuse to write it.
        std::FILE* probe = open_shared(target.data(), L"r+b");
        if (probe == nullptr) {
            return OutputStatus::cannot_open;
        }
        (void)std::fclose(probe);
    }
    Path folder{};
    if (!folder_of(target, folder)) {
        errno = ENAMETOOLONG;
        return OutputStatus::cannot_open;
    }
    // Creates the new file, with a name no other file in the folder has.
    if (GetTempFileNameW(folder.data(), TEMPORARY_PREFIX, 0, pending_temporary.data()) == 0) {
        const bool folder_refuses = GetLastError() == ERROR_ACCESS_DENIED;
        if (exists && folder_refuses) {
            return write_directly(target.data(), bytes, check);
        }
        errno = EACCES;
        return OutputStatus::cannot_open;
    }
    (void)InterlockedExchange(&temporary_pending, 1);
    (void)SetConsoleCtrlHandler(delete_pending_temporary, TRUE);
    std::FILE* const stream = open_temporary(pending_temporary.data());
    if (stream == nullptr) {
        delete_temporary();
        errno = EACCES;
        return OutputStatus::cannot_open;
    }
    if (exists) {
        const DWORD attributes = GetFileAttributesW(target.data());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            (void)SetFileAttributesW(pending_temporary.data(),
                                     attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
        }
    }
    if (!write_and_close(stream, bytes)) {
        delete_temporary();
        return OutputStatus::cannot_write;
    }
    if (check != nullptr && !check->accept(check->context)) {
        delete_temporary();
        return OutputStatus::withdrawn;
    }
    if (InterlockedCompareExchange(&temporary_pending, 0, 1) == 1 &&
        MoveFileExW(pending_temporary.data(), target.data(), MOVEFILE_REPLACE_EXISTING) != 0) {
        return OutputStatus::written;
    }
    (void)DeleteFileW(pending_temporary.data());
    errno = EACCES;
    return OutputStatus::cannot_write;
}

}  // namespace pixfold

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform.hpp"

namespace {

using Path = std::array<char, OUTPUT_PATH_CAPACITY>;

// Symbolic links followed before giving up, as the system itself does.
constexpr int MAX_LINKS = 40;

// The new file's name beside the output. Short, so that it fits in any folder
// the output's own name fits in, and hidden, with the program's name in it
// should a killed run leave one behind.
constexpr std::string_view TEMPORARY_NAME = ".pixfold-XXXXXX";

// Puts `text` after the first `length` characters of `path`; false when it
// does not fit.
bool put_at(Path& path, std::size_t length, std::string_view text)
{
    if (length + text.size() >= path.size()) {
        return false;
    }
    char* end = std::copy(text.begin(), text.end(), path.data() + length);
    *end = '\0';
    return true;
}

// The length of the folder part of `path`, its last slash included; 0 for a
// name in the working folder.
std::size_t folder_length(const Path& path)
{
    const std::string_view text(path.data());
    const std::size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

enum class Resolution { file, write_directly };

// Follows `path` through symbolic links into `target`, the path of the file
// the output is. A link into /proc or /dev/fd (standard output, a descriptor
// the caller opened) names an open file rather than a place, so such an
// output is written directly; so is one whose links cannot be followed here,
// and opening it then fails as it would have anyway.
Resolution resolve_links(const char* path, Path& target)
{
    if (!put_at(target, 0, path)) {
        return Resolution::write_directly;
    }
    for (int links = 0; links <= MAX_LINKS; ++links) {
        const std::string_view name(target.data());
        if (name.starts_with("/proc/") || name.starts_with("/dev/fd/")) {
            return Resolution::write_directly;
        }
        struct stat status {};
        if (lstat(target.data(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return Resolution::file;
        }
        Path link{};
        const ssize_t length = readlink(target.data(), link.data(), link.size() - 1);
        if (length < 0) {
            return Resolution::write_directly;
        }
        *(link.data() + length) = '\0';
        const std::size_t kept = link.front() == '/' ? 0 : folder_length(target);
        if (!put_at(target, kept, link.data())) {
            return Resolution::write_directly;
        }
    }
    return Resolution::write_directly;
}

bool open_directly(const char* path, OutputFile& output)
{
    output.replaces = false;
    output.stream = std::fopen(path, "wb");
    return output.stream != nullptr;
}

// The permissions a file created by fopen gets: 0666 less the umask.
mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    (void)umask(mask);
    return static_cast<mode_t>(0666U & ~static_cast<unsigned>(mask));
}

}  // namespace

bool prepare_standard_streams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        // open() takes the lowest free number, which is this one: the lower
        // ones are open by now.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != descriptor) {
            return false;
        }
    }
    return true;
}

std::FILE* open_for_reading(const char* path) { return std::fopen(path, "rb"); }

std::optional<std::uint64_t> regular_file_size(std::FILE* stream)
{
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

bool open_output(const char* path, OutputFile& output)
{
    struct stat status {};
    if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
        return open_directly(path, output);
    }
    if (resolve_links(path, output.target) == Resolution::write_directly) {
        return open_directly(path, output);
    }
    const bool exists = stat(output.target.data(), &status) == 0;
    if (exists) {
        // The file is refused where fopen would refuse to write it.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
        const int probe = open(output.target.data(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) {
            return false;
        }
        (void)close(probe);
    }
    if (!put_at(output.temporary, 0, output.target.data()) ||
        !put_at(output.temporary, folder_length(output.target), TEMPORARY_NAME)) {
        return open_directly(path, output);
    }
    const int descriptor = mkstemp(output.temporary.data());
    if (descriptor < 0) {
        // A folder the user may not add to, holding a file they may write.
        const bool folder_refuses = errno == EACCES || errno == EPERM;
        return exists && folder_refuses && open_directly(output.target.data(), output);
    }
    if (exists) {
        // Owner first: changing it clears the set-user-ID and set-group-ID
        // bits. Only the owner or root may give a file away; anyone else's
        // new file stays theirs.
        if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
            errno = 0;
        }
    }
    const mode_t mode = exists ? static_cast<mode_t>(status.st_mode & 07777U) : new_file_mode();
    output.stream = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (output.stream == nullptr) {
        (void)close(descriptor);
        remove_file(output.temporary.data());
        return false;
    }
    output.replaces = true;
    return true;
}

bool replace_file(const char* replacement, const char* target) { return std::rename(replacement, target) == 0; }

void remove_file(const char* path) { (void)unlink(path); }

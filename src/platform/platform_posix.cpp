#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <utility>

#include "attributes_posix.hpp"
#include "cleanup_posix.hpp"
#include "platform.hpp"

namespace pixfold {

namespace {

#ifdef PATH_MAX
constexpr std::size_t PATH_CAPACITY = PATH_MAX;
#else
constexpr std::size_t PATH_CAPACITY = 4096;
#endif

// A name in a folder is at most 255 bytes on the systems this runs on.
constexpr std::size_t NAME_CAPACITY = 256;
using Name = std::array<char, NAME_CAPACITY>;

// Symbolic links followed before giving up, as the system itself does.
constexpr int MAX_LINKS = 40;

// A folder is opened only to name files in it, which needs no more right to
// it than a path through it does.
#if defined(O_PATH)
constexpr int FOLDER_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int FOLDER_FLAGS = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// An output opened as `>` opens it, less the truncation.
constexpr int OUTPUT_FLAGS = O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC;
constexpr mode_t NEW_FILE_MODE = 0666;
constexpr int TEMPORARY_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC;

// The new file's name beside the output: short, so that it fits in any
// folder, and hidden, with the program's name in it should a killed run
// leave one behind.
constexpr std::string_view TEMPORARY_PREFIX = ".pixfold-";
constexpr std::string_view NAME_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int RANDOM_LETTERS = 6;
constexpr int NAME_ATTEMPTS = 100;

// An open descriptor, closed when it goes; closing keeps errno.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            number_ = std::exchange(other.number_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return number_; }
    [[nodiscard]] bool is_open() const { return number_ >= 0; }
    [[nodiscard]] int release() { return std::exchange(number_, -1); }
    void reset()
    {
        if (number_ >= 0) {
            const int saved = errno;
            (void)close(number_);
            errno = saved;
        }
        number_ = -1;
    }

private:
    int number_ = -1;
};

// A name in an open folder, as the *at calls take a file.
struct Place {
    Descriptor folder;
    Name name{};
};

OutputStatus failed(OutputStatus status, int cause)
{
    errno = cause;
    return status;
}

bool same_file(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Opens the folder `text` names (empty: `base` itself), relative to `base`
// unless it starts with a slash. A path too long for the system to take at
// once is opened a piece at a time, each ending at a slash, which reaches
// the same folder: ".." goes up from where the system has got to.
Descriptor open_folder(int base, std::string_view text)
{
    std::array<char, PATH_CAPACITY> piece{};
    Descriptor folder;
    int at = base;
    do {
        std::string_view part = text.empty() ? std::string_view(".") : text;
        if (part.size() >= piece.size()) {
            const std::size_t slash = text.rfind('/', piece.size() - 2);
            if (slash == std::string_view::npos) {
                errno = ENAMETOOLONG;
                return {};
            }
            part = std::string_view(text.data(), slash + 1);
        }
        *std::copy(part.begin(), part.end(), piece.data()) = '\0';
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
        Descriptor next(openat(at, piece.data(), FOLDER_FLAGS));
        if (!next.is_open()) {
            return {};
        }
        folder = std::move(next);
        at = folder.get();
        text.remove_prefix(std::min(part.size(), text.size()));
        // What is left is relative to the folder reached, however many
        // slashes it starts with.
        while (text.starts_with('/')) {
            text.remove_prefix(1);
        }
    } while (!text.empty());
    return folder;
}

// `path`, relative to `base`, as its folder, opened, and its last name.
bool locate(int base, std::string_view path, Place& place)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t folder_length = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder(path.data(), folder_length);
    const std::string_view name(path.data() + folder_length, path.size() - folder_length);
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (name.size() >= place.name.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    place.folder = open_folder(base, folder);
    if (!place.folder.is_open()) {
        return false;
    }
    if (name.empty()) {
        // A path ending in a slash names a folder, which is no output.
        errno = EISDIR;
        return false;
    }
    *std::copy(name.begin(), name.end(), place.name.data()) = '\0';
    return true;
}

// The descriptor a name such as /dev/stdout stands for, or -1.
int descriptor_named(std::string_view path)
{
    if (path == "/dev/stdin") {
        return STDIN_FILENO;
    }
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (path.starts_with(folder) && path.size() > folder.size()) {
            const char* const end = path.data() + path.size();
            int number = -1;
            const auto [stop, error] = std::from_chars(path.data() + folder.size(), end, number);
            return error == std::errc() && stop == end && number >= 0 ? number : -1;
        }
    }
    return -1;
}

// A name in /proc or /dev/fd stands for an open file rather than a place in
// a folder, which a new file could take.
bool names_open_file(std::string_view path) { return path.starts_with("/proc/") || path.starts_with("/dev/fd/"); }

// Writes `bytes` through `file`, which it takes and closes, with the C
// library's unbuffered stream, so that a failed write shows in fwrite's
// result; then, when `mode` is given, gives the file those permission bits,
// which writing may have cleared the set-ID bits of. errno says why it
// failed.
bool write_and_close(int file, std::span<const unsigned char> bytes, const mode_t* mode = nullptr)
{
    std::FILE* const stream = fdopen(file, "wb");
    if (stream == nullptr) {
        Descriptor closing(file);
        return false;
    }
    (void)std::setvbuf(stream, nullptr, _IONBF, 0);
    errno = 0;
    // The flush is there in case a C library buffers all the same.
    bool done = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0 &&
                std::ferror(stream) == 0;
    if (!done && errno == 0) {
        errno = EIO;
    }
    done = done && (mode == nullptr || fchmod(file, *mode) == 0);
    const int cause = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!done) {
        errno = cause;
    }
    return done && closed;
}

// How a write that went straight into the output ended: the caller's check
// can no longer keep the old content, only withdraw the output.
OutputStatus concluded(bool written, const OutputCheck* check)
{
    if (!written) {
        return OutputStatus::cannot_write;
    }
    return check != nullptr && !check->accept(check->context) ? OutputStatus::withdrawn : OutputStatus::written;
}

OutputStatus write_to_descriptor(int number, std::span<const unsigned char> bytes, const OutputCheck* check)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
    const int flags = fcntl(number, F_GETFL);
    if (flags < 0) {
        return OutputStatus::cannot_open;
    }
    if ((static_cast<unsigned>(flags) & O_ACCMODE) == O_RDONLY) {
        return failed(OutputStatus::cannot_open, EBADF);
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
    const int copy = fcntl(number, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (copy < 0) {
        return OutputStatus::cannot_open;
    }
    return concluded(write_and_close(copy, bytes), check);
}

// A regular file's output as it is being written.
struct Output {
    Place place;           // its name, once symbolic links are followed
    Descriptor file;       // the file as `>` opens it, not yet truncated
    struct stat status {}; // that file's
    bool created = false;  // opening it made it
    bool watched = false;  // a signal that ends the run removes it
};

// Opens the output as `>` would, so that the system applies its own rules
// to a symbolic link (fs.protected_symlinks) and to an existing file in a
// sticky folder (fs.protected_regular, fs.protected_fifos), but without
// truncating it. A file it creates is removed should a signal end the run.
bool open_as_redirection(Output& output)
{
    const int folder = output.place.folder.get();
    const char* const name = output.place.name.data();
    {
        const SignalsHeld held;
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
        output.file = Descriptor(openat(folder, name, OUTPUT_FLAGS | O_EXCL, NEW_FILE_MODE));
        if (output.file.is_open()) {
            output.created = true;
            struct stat status {};
            output.watched = fstat(output.file.get(), &status) == 0 &&
                             remove_on_signal(MadeFile::output, folder, name, status);
            return true;
        }
    }
    if (errno != EEXIST) {
        return false;
    }
    // Something is there: a file, or a symbolic link, which `>` follows and
    // through which, when it names nothing, it creates the file it names.
    struct stat target {};
    const bool dangling = fstatat(folder, name, &target, 0) != 0 && errno == ENOENT;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
    output.file = Descriptor(openat(folder, name, OUTPUT_FLAGS, NEW_FILE_MODE));
    output.created = dangling && output.file.is_open();
    return output.file.is_open();
}

// Removes the output the run created, if its name still names it; keeps errno.
void remove_created(const Output& output)
{
    if (!output.created) {
        return;
    }
    const int saved = errno;
    struct stat now {};
    if (fstatat(output.place.folder.get(), output.place.name.data(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(now, output.status)) {
        (void)unlinkat(output.place.folder.get(), output.place.name.data(), 0);
    }
    forget_on_signal(MadeFile::output);
    errno = saved;
}

enum class Reached { file, descriptor, open_file, failed };

// Follows the symbolic links from `place` as the system does, to the name
// that is no link; a link to /dev/stdout and the like reaches `descriptor`.
Reached follow_links(Place& place, int& descriptor)
{
    std::array<char, PATH_CAPACITY> text{};
    for (int links = 0; links <= MAX_LINKS; ++links) {
        struct stat status {};
        if (fstatat(place.folder.get(), place.name.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return Reached::failed;
        }
        if (!S_ISLNK(status.st_mode)) {
            return Reached::file;
        }
        const ssize_t length = readlinkat(place.folder.get(), place.name.data(), text.data(), text.size());
        if (length < 0) {
            return Reached::failed;
        }
        const std::string_view target(text.data(), static_cast<std::size_t>(length));
        if (target.size() >= text.size()) {
            errno = ENAMETOOLONG;
            return Reached::failed;
        }
        descriptor = descriptor_named(target);
        if (descriptor >= 0) {
            return Reached::descriptor;
        }
        if (names_open_file(target)) {
            return Reached::open_file;
        }
        Place next;
        if (!locate(place.folder.get(), target, next)) {
            return Reached::failed;
        }
        place = std::move(next);
    }
    errno = ELOOP;
    return Reached::failed;
}

// Writes the output into its own file, truncated first as `>` truncates it.
OutputStatus write_in_place(Output& output, std::span<const unsigned char> bytes, const OutputCheck* check)
{
    if (ftruncate(output.file.get(), 0) == 0 && write_and_close(output.file.release(), bytes)) {
        forget_on_signal(MadeFile::output);
        return concluded(true, check);
    }
    remove_created(output);
    return OutputStatus::cannot_write;
}

// Makes a new file in `folder`, under a name no file there has, into `name`.
int create_temporary(int folder, Name& name)
{
    timespec now{};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t state = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30U) ^
                          (static_cast<std::uint64_t>(getpid()) << 40U);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        // splitmix64: names that differ from one attempt and one run to the next.
        state += 0x9E3779B97F4A7C15U;
        std::uint64_t bits = state;
        bits = (bits ^ (bits >> 30U)) * 0xBF58476D1CE4E5B9U;
        bits = (bits ^ (bits >> 27U)) * 0x94D049BB133111EBU;
        bits ^= bits >> 31U;
        char* end = std::copy(TEMPORARY_PREFIX.begin(), TEMPORARY_PREFIX.end(), name.data());
        for (int letter = 0; letter < RANDOM_LETTERS; ++letter) {
            *end++ = *(NAME_LETTERS.data() + bits % NAME_LETTERS.size());
            bits /= NAME_LETTERS.size();
        }
        *end = '\0';
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the POSIX calls are variadic
        const int file = openat(folder, name.data(), TEMPORARY_FLAGS, S_IRUSR | S_IWUSR);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

void discard_temporary(int folder, const Name& name)
{
    const int saved = errno;
    (void)unlinkat(folder, name.data(), 0);
    forget_on_signal(MadeFile::temporary);
    errno = saved;
}

// The folder takes no new file (no right to add one, no inode or space left
// for it), and the file may still be written in place.
bool folder_takes_no_file(int cause) { return cause == EACCES || cause == EPERM || cause == ENOSPC || cause == EDQUOT; }

// The rename is refused where writing in place is not: a file of another
// user's in a sticky folder, a mount point, a folder without room for the
// new entry.
bool rename_refused(int cause)
{
    return cause == EPERM || cause == EACCES || cause == EBUSY || cause == EXDEV || cause == ENOSPC || cause == EDQUOT;
}

OutputStatus replace(Output& output, std::span<const unsigned char> bytes, const OutputCheck* check)
{
    const int folder = output.place.folder.get();
    Name temporary{};
    Descriptor file;
    {
        const SignalsHeld held;
        file = Descriptor(create_temporary(folder, temporary));
        struct stat status {};
        if (file.is_open() && (fstat(file.get(), &status) != 0 ||
                               !remove_on_signal(MadeFile::temporary, folder, temporary.data(), status))) {
            file.reset();
            discard_temporary(folder, temporary);
            remove_created(output);
            return OutputStatus::cannot_open;
        }
    }
    if (!file.is_open()) {
        if (folder_takes_no_file(errno)) {
            return write_in_place(output, bytes, check);
        }
        remove_created(output);
        return OutputStatus::cannot_open;
    }
    mode_t mode = 0;
    if (!carry_over_attributes(output.file.get(), file.get(), output.status, mode)) {
        file.reset();
        discard_temporary(folder, temporary);
        return write_in_place(output, bytes, check);
    }
    if (!write_and_close(file.release(), bytes, &mode)) {
        discard_temporary(folder, temporary);
        remove_created(output);
        return OutputStatus::cannot_write;
    }
    if (check != nullptr && !check->accept(check->context)) {
        discard_temporary(folder, temporary);
        remove_created(output);
        return OutputStatus::withdrawn;
    }
    int cause = 0;
    {
        const SignalsHeld held;
        if (renameat(folder, temporary.data(), folder, output.place.name.data()) == 0) {
            forget_on_signal(MadeFile::temporary);
            forget_on_signal(MadeFile::output);
            return OutputStatus::written;
        }
        cause = errno;
    }
    discard_temporary(folder, temporary);
    if (rename_refused(cause)) {
        return write_in_place(output, bytes, check);
    }
    remove_created(output);
    return failed(OutputStatus::cannot_write, cause);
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

OutputStatus write_output_file(const char* path, std::span<const unsigned char> bytes, const OutputCheck* check)
{
    const std::string_view whole(path);
    if (const int descriptor = descriptor_named(whole); descriptor >= 0) {
        return write_to_descriptor(descriptor, bytes, check);
    }
    Output output;
    if (!locate(AT_FDCWD, whole, output.place) || !open_as_redirection(output)) {
        return OutputStatus::cannot_open;
    }
    if (fstat(output.file.get(), &output.status) != 0) {
        const int cause = errno;
        forget_on_signal(MadeFile::output);
        return failed(OutputStatus::cannot_open, cause);
    }
    // A device, a pipe: written as it is. Truncating one does nothing.
    if (!S_ISREG(output.status.st_mode)) {
        return concluded(write_and_close(output.file.release(), bytes), check);
    }
    if (names_open_file(whole)) {
        return write_in_place(output, bytes, check);
    }
    int descriptor = -1;
    switch (follow_links(output.place, descriptor)) {
    case Reached::file: break;
    case Reached::descriptor: output.file.reset(); return write_to_descriptor(descriptor, bytes, check);
    case Reached::open_file: return write_in_place(output, bytes, check);
    case Reached::failed: remove_created(output); return OutputStatus::cannot_open;
    }
    // The name the new file will take must be the file the system opened;
    // where something else took its place meanwhile, nothing is written.
    struct stat named {};
    if (fstatat(output.place.folder.get(), output.place.name.data(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(named, output.status)) {
        remove_created(output);
        return failed(OutputStatus::cannot_open, EAGAIN);
    }
    if (output.created && !output.watched) {
        const SignalsHeld held;
        (void)remove_on_signal(MadeFile::output, output.place.folder.get(), output.place.name.data(), output.status);
    }
    return replace(output, bytes, check);
}

}  // namespace pixfold

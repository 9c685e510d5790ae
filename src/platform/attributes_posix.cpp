#include "attributes_posix.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#ifdef __linux__
#include <sys/xattr.h>

#include <array>
#include <string_view>
#endif

namespace pixfold {

namespace {

#ifdef __linux__

// The system's own bounds on a file's list of attribute names and on one
// value, so that whatever it holds fits.
constexpr std::size_t NAMES_CAPACITY = 65536;
constexpr std::size_t VALUE_CAPACITY = 65536;

// The system drops a file's capabilities whenever its content is written, so
// a new content must not get them either.
constexpr std::string_view CAPABILITIES = "security.capability";

// The names of `file`'s attributes, each ending in a zero byte, into `names`;
// -1 when they cannot be listed. A file system without extended attributes
// has none.
ssize_t list_names(int file, std::array<char, NAMES_CAPACITY>& names)
{
    const ssize_t length = flistxattr(file, names.data(), names.size());
    if (length < 0 && errno == ENOTSUP) {
        return 0;
    }
    return length;
}

bool has_name(std::string_view name, const std::array<char, NAMES_CAPACITY>& names, ssize_t length)
{
    for (std::size_t start = 0; start < static_cast<std::size_t>(length);) {
        const std::string_view next(names.data() + start);
        if (next == name) {
            return true;
        }
        start += next.size() + 1;
    }
    return false;
}

// Makes `to`'s extended attributes those of `from`: each of `from`'s, unless
// `to` already has it with the same value, as the security label and an
// inherited access control list may be, and none that `from` lacks.
bool carry_over_extended_attributes(int from, int to)
{
    // Static, not on the stack: the four are more than a small stack should
    // carry, and the commands write one output at a time.
    static std::array<char, NAMES_CAPACITY> old_names{};
    static std::array<char, NAMES_CAPACITY> new_names{};
    static std::array<char, VALUE_CAPACITY> old_value{};
    static std::array<char, VALUE_CAPACITY> new_value{};
    const ssize_t old_length = list_names(from, old_names);
    const ssize_t new_length = list_names(to, new_names);
    if (old_length < 0 || new_length < 0) {
        return false;
    }
    for (std::size_t start = 0; start < static_cast<std::size_t>(old_length);) {
        const char* const name = old_names.data() + start;
        const std::string_view name_text(name);
        start += name_text.size() + 1;
        if (name_text == CAPABILITIES) {
            continue;
        }
        const ssize_t size = fgetxattr(from, name, old_value.data(), old_value.size());
        if (size < 0) {
            return false;
        }
        const std::string_view value(old_value.data(), static_cast<std::size_t>(size));
        const ssize_t present = fgetxattr(to, name, new_value.data(), new_value.size());
        if (present == size && std::string_view(new_value.data(), static_cast<std::size_t>(present)) == value) {
            continue;
        }
        if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    for (std::size_t start = 0; start < static_cast<std::size_t>(new_length);) {
        const char* const name = new_names.data() + start;
        const std::string_view name_text(name);
        start += name_text.size() + 1;
        if (!has_name(name_text, old_names, old_length) && fremovexattr(to, name) != 0) {
            return false;
        }
    }
    return true;
}

#else

// Elsewhere only the owner, group and permission bits are carried over.
bool carry_over_extended_attributes(int /*from*/, int /*to*/) { return true; }

#endif

}  // namespace

bool carry_over_attributes(int from, int to, const struct stat& old, mode_t& mode)
{
    // The owner and the group apart: anyone may give their file to a group
    // they are in, only root may give it to another user.
    const bool owner_kept = fchown(to, old.st_uid, static_cast<gid_t>(-1)) == 0;
    const bool group_kept = fchown(to, static_cast<uid_t>(-1), old.st_gid) == 0;
    // The bits agree with an access control list carried over, which is the
    // old file's, since the old file's agree with it.
    mode = static_cast<mode_t>(old.st_mode & 07777U);
    if (!owner_kept) {
        mode &= static_cast<mode_t>(~static_cast<unsigned>(S_ISUID));
    }
    if (!group_kept) {
        mode &= static_cast<mode_t>(~static_cast<unsigned>(S_ISGID));
    }
    return carry_over_extended_attributes(from, to);
}

}  // namespace pixfold

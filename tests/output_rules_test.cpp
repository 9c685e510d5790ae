// Where a run may write its output, and how: only where a shell redirection
// (`>`) may write it, through the descriptor a name such as /dev/stdout
// stands for, in place where the file may be written but not replaced, with
// its owner, group and mode kept as far as the system allows, whatever the
// path's length, and with nothing left behind by a signal that ends the run.
// Each case is a script run in an empty folder of its own, as root and, where
// it matters, as other users through setpriv; it prints what happened to the
// files, and its standard output, standard error and status are checked
// whole. A case the system here cannot give says why and is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "commands.hpp"
#include "folder_snapshot.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

#ifdef __linux__
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#endif

namespace {

// Every case starts with the work folder as its working folder, $in the
// command's input, $frame what the command makes of it, and the command in
// "$@". skip says why a case cannot be given here; as_user runs a command as
// another user (uid, gid, supplementary groups or ""); same says whether two
// files hold the same bytes; mount_namespace finds how to make a namespace of
// one's own for the cases that mount file systems.
constexpr const char* PRELUDE = R"sh(work=$1 in=$2 frame=$3; shift 3
export LC_ALL=C
cd "$work" || exit 1
skip() { echo "skip: $*"; exit 0; }
as_root() { [ "$(id -u)" = 0 ] || skip "$1, which only root may set up"; }
as_user() {
    command -v setpriv >/dev/null || skip "setpriv is not installed"
    user_id=$1 group_id=$2 groups=$3; shift 3
    if [ -n "$groups" ]; then
        setpriv --reuid="$user_id" --regid="$group_id" --groups="$groups" "$@"
    else
        setpriv --reuid="$user_id" --regid="$group_id" --clear-groups "$@"
    fi
}
same() { if cmp -s "$1" "$2"; then echo same; else echo differs; fi; }
# Sets $namespace to the unshare command that gives this user a mount
# namespace of its own.
mount_namespace() {
    command -v unshare >/dev/null || skip "unshare is not installed"
    if [ "$(id -u)" = 0 ]; then namespace="unshare -m"; else namespace="unshare -rm"; fi
    $namespace true 2>/dev/null || skip "no mount namespace may be made here"
}
need_strace() {
    command -v strace >/dev/null || skip "strace is not installed"
    strace -o /dev/null true 2>/dev/null || skip "strace may not trace processes here"
    # LeakSanitizer, in a sanitizer build, cannot work under a tracer.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
}
)sh";

struct WriteCase {
    const char* name;
    const char* script;
    const char* standard_output;
    const char* standard_error;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

const WriteCase WRITE_CASES[] = {
    // Nothing is created, and the message is the one for a path that cannot
    // be opened.
    {"EmptyPath", R"sh("$@" "$in" ""; echo "status $?"; ls -A)sh", "status 1\n", "Error opening file."},

    // Standard output and the descriptors' names are written through the
    // descriptor the command was given: two runs into one redirection make
    // two outputs, and ">>" appends. A descriptor open only for reading is
    // refused before anything is written.
    {"DescriptorsAreWrittenWhereTheyStand", R"sh({ "$@" "$in" /dev/stdout; "$@" "$in" /dev/stdout; } >two
echo "status $?"
printf old >appended
"$@" "$in" /dev/stdout >>appended; echo "status $?"
"$@" "$in" /dev/fd/1 >>appended; echo "status $?"
"$@" "$in" /proc/self/fd/1 >>appended; echo "status $?"
"$@" "$in" /dev/stderr 2>>appended; echo "status $?"
ln -s /dev/stdout to_stdout
"$@" "$in" to_stdout >>appended; echo "status $?"
cp "$in" input
"$@" "$in" /dev/fd/3 3<input; echo "status $?"
cat "$frame" "$frame" >expected; same two expected
{ printf old; cat "$frame" "$frame" "$frame" "$frame" "$frame"; } >expected; same appended expected
same input "$in"
rm expected input; ls -A)sh",
     "status 0\nstatus 0\nstatus 0\nstatus 0\nstatus 0\nstatus 0\nstatus 1\n"
     "same\nsame\nsame\nappended\nto_stdout\ntwo\n",
     "Error opening file."},

    // A mount point cannot be renamed over, and a file system out of inodes
    // takes no new file: the output is written in place where `>` could
    // write it, and refused where it could not (no inode for a new output).
    {"MountPointAndNoInodesAreWrittenInPlace", R"sh(mount_namespace
exec $namespace sh -c '
skip() { echo "skip: $*"; exit 0; }
in=$1 frame=$2; shift 2
printf old >source; printf mount >old_output
mount --bind source old_output 2>/dev/null || skip "no file may be bind-mounted here"
"$@" "$in" old_output; echo "mount point $?"
cmp -s source "$frame" && echo "the mounted file has the frame"
umount old_output
mkdir full
mount -t tmpfs -o size=1m,nr_inodes=8 tmpfs full 2>/dev/null || skip "no tmpfs may be mounted here"
printf old >full/old_output
count=0; while touch full/filler$count 2>/dev/null; do count=$((count + 1)); done
"$@" "$in" full/old_output; echo "no inode, old output $?"
"$@" "$in" full/new_output; echo "no inode, new output $?"
cmp -s full/old_output "$frame" && echo "written in place"
rm full/filler*; ls -A full; umount full
rmdir full; ls -A
' sh "$in" "$frame" "$@")sh",
     "mount point 0\nthe mounted file has the frame\nno inode, old output 0\nno inode, new output 1\n"
     "written in place\nold_output\nold_output\nsource\n",
     "Error opening file."},

    // A file system mounted nosymfollow, where the system follows no link:
    // the command follows none either, to a file or to where none is yet, as
    // the shell's redirection is refused, and nothing changes.
    {"LinkTheSystemWillNotFollowIsRefused", R"sh(mount_namespace
exec $namespace sh -c '
in=$1; shift
mkdir links
mount -t tmpfs -o nosymfollow tmpfs links 2>/dev/null || { echo "skip: no tmpfs may be mounted nosymfollow here"; exit 0; }
printf old >target; ln -s "$PWD/target" links/to_file; ln -s "$PWD/absent" links/to_nothing
for link in to_file to_nothing; do
    if (printf new >links/$link) 2>/dev/null; then echo "the shell wrote"; fi
    "$@" "$in" links/$link; echo "$link $?"
done
cat target; echo; ls -A links; umount links; rmdir links; ls -A
' sh "$in" "$@")sh",
     "to_file 1\nto_nothing 1\nold\nto_file\nto_nothing\ntarget\n", "Error opening file.Error opening file."},

    // Another user's file in a sticky folder cannot be renamed over by one
    // who may write it: written in place, and it stays its owner's.
    {"OthersFileInAStickyFolderIsWrittenInPlace", R"sh(as_root "a file of root's written by another user"
mkdir sticky; chmod 1777 sticky
printf old >sticky/output; chmod 666 sticky/output
as_user 65534 65534 "" "$@" "$in" sticky/output; echo "status $?"
same sticky/output "$frame"; stat -c '%u:%g %a' sticky/output; ls -A sticky)sh",
     "status 0\nsame\n0:0 666\noutput\n", ""},

    // A group member rewriting a group-shared file keeps its group, which
    // only root could give away; the owner only root can keep, and with it
    // the set-user-ID bit, which a file of another owner must not carry.
    {"OwnerAndGroupAreEachKeptAsFarAsAllowed", R"sh(as_root "files of other users and groups"
mkdir shared; chmod 777 shared
for mode in 664 4775 2775; do
    printf old >shared/output; chown 1001:2000 shared/output; chmod $mode shared/output
    as_user 1002 1002 2000 "$@" "$in" shared/output; echo "member $mode $?"
    stat -c '%u:%g %a' shared/output
    chown 1001:2000 shared/output; chmod $mode shared/output
    "$@" "$in" shared/output; echo "root $mode $?"
    stat -c '%u:%g %a' shared/output
done
same shared/output "$frame"; ls -A shared)sh",
     "member 664 0\n1002:2000 664\nroot 664 0\n1001:2000 664\n"
     "member 4775 0\n1002:2000 775\nroot 4775 0\n1001:2000 4775\n"
     "member 2775 0\n1002:2000 2775\nroot 2775 0\n1001:2000 2775\n"
     "same\noutput\n",
     ""},
};

// A fresh work folder for a case, with the command's input and its frame
// beside it.
class CaseFolder {
public:
    // Runs `script` after the prelude.
    CommandResult run(const Command& command, const std::string& script) const
    {
        const std::string input =
            bytes_of(random_bytes<pixfold::SOURCE_BLOCK_SIZE>(61)).substr(0, command.input_size);
        write_whole_file(path("input"), input);
        write_whole_file(path("frame"), command.model(input));
        std::filesystem::create_directories(path("work"));
        return run_command(shell_script(std::string(PRELUDE) + script) +
                           std::vector{path("work"), path("input"), path("frame")} + own_program(command.path));
    }

    std::string path(const std::string& name) const { return folder_.path(name); }

private:
    WorkFolder folder_;
};

// The cases that need no shell, on every system: the empty path is refused
// as one that cannot be opened, and the null device is written as it is.
TEST(OutputNames, EmptyPathIsRefusedAndTheNullDeviceWritten)
{
#ifdef _WIN32
    const std::string null_device = "NUL";
#else
    const std::string null_device = "/dev/null";
#endif
    for (const Command& command : {PIXFOLD, PIXUNFOLD}) {
        SCOPED_TRACE(command.name);
        const CaseFolder folder;
        const std::string input = bytes_of(random_bytes<pixfold::SOURCE_BLOCK_SIZE>(62)).substr(0, command.input_size);
        write_whole_file(folder.path("input"), input);
        const std::vector<std::string> program = own_program(command.path);
        const CommandResult empty = run_command(program + std::vector<std::string>{folder.path("input"), ""});
        EXPECT_EQ(empty.standard_output, "");
        EXPECT_EQ(empty.standard_error, "Error opening file.");
        EXPECT_EQ(empty.exit_status, 1);
        const CommandResult null = run_command(program + std::vector{folder.path("input"), null_device});
        EXPECT_EQ(null.standard_output, "");
        EXPECT_EQ(null.standard_error, "");
        EXPECT_EQ(null.exit_status, 0);
        EXPECT_EQ(snapshot(folder.path("")), (FolderSnapshot{{"input", input}}));
    }
}

class WriteRules : public testing::TestWithParam<std::tuple<Command, WriteCase>> {
protected:
    CaseFolder folder_;
};

TEST_P(WriteRules, WritesAsTheShellMay)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "set up through a POSIX shell";
    }
    const auto& [command, c] = GetParam();
    const CommandResult result = folder_.run(command, c.script);
    if (result.standard_output.starts_with("skip: ")) {
        GTEST_SKIP() << result.standard_output.substr(6);
    }
    EXPECT_EQ(result.standard_output, c.standard_output);
    EXPECT_EQ(result.standard_error, c.standard_error);
    EXPECT_EQ(result.exit_status, 0);
}

// A symbolic link of another user's in a sticky world-writable folder, and a
// file of theirs there: where the system refuses them to root's shell
// redirection (fs.protected_symlinks, fs.protected_regular), the command
// refuses them too and changes nothing; elsewhere both write through them.
// The script tells what the shell did, so the command is held against the
// shell, and against the system's documented rule for each setting.
class ProtectedNames : public testing::TestWithParam<Command> {
protected:
    CaseFolder folder_;
};

int system_setting(const char* path)
{
    std::ifstream file(path);
    int value = 0;
    return file >> value ? value : 0;
}

TEST_P(ProtectedNames, AreRefusedAsTheShellIsRefused)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "set up through a POSIX shell";
    }
    const char* const script = R"sh(as_root "a link and a file of another user's followed by root"
mkdir sticky; chmod 1777 sticky; printf old >target
as_user 65534 65534 "" ln -s ../target sticky/link
as_user 65534 65534 "" sh -c 'printf old >sticky/theirs; chmod 666 sticky/theirs'
outcome() {
    if cmp -s "$1" "$frame"; then echo wrote; elif [ "$(cat "$1")" = old ]; then echo refused; else echo changed; fi
}
for name in link theirs; do
    if [ $name = link ]; then file=target; else file=sticky/theirs; fi
    if (printf new >sticky/$name) 2>/dev/null; then shell=wrote; else shell=refused; fi
    printf old >target; as_user 65534 65534 "" sh -c 'printf old >sticky/theirs'
    "$@" "$in" sticky/$name; status=$?
    echo "$name: shell $shell, command $(outcome $file), status $status"
done
[ -L sticky/link ] && echo "the link stays"
ls -A sticky)sh";
    const CommandResult result = folder_.run(GetParam(), script);
    if (result.standard_output.starts_with("skip: ")) {
        GTEST_SKIP() << result.standard_output.substr(6);
    }
    const bool links_protected = system_setting("/proc/sys/fs/protected_symlinks") >= 1;
    const bool files_protected = system_setting("/proc/sys/fs/protected_regular") >= 1;
    const auto line = [](const char* name, bool refused) {
        return std::string(name) + (refused ? ": shell refused, command refused, status 1\n"
                                            : ": shell wrote, command wrote, status 0\n");
    };
    EXPECT_EQ(result.standard_output, line("link", links_protected) + line("theirs", files_protected) +
                                          "the link stays\nlink\ntheirs\n");
    EXPECT_EQ(result.standard_error, std::string(links_protected ? "Error opening file." : "") +
                                         (files_protected ? "Error opening file." : ""));
    EXPECT_EQ(result.exit_status, 0);
    if (!links_protected || !files_protected) {
        GTEST_SKIP() << "fs.protected_symlinks or fs.protected_regular is 0 on this system, so the shell is not "
                        "refused there either: only writing through was checked";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ProtectedNames, testing::Values(PIXFOLD, PIXUNFOLD),
                         [](const testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

#ifdef __linux__

// A folder below `base` whose path from there is `length` bytes long, past
// what the system takes as one path, made, read and removed a piece at a
// time.
class DeepFolder {
public:
    DeepFolder(const std::string& base, std::size_t length)
    {
        int folder = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (text_.size() < length) {
            const std::string piece(std::min<std::size_t>(PIECE, length - text_.size() - 1), 'd');
            if (folder < 0 || mkdirat(folder, piece.c_str(), 0755) != 0) {
                throw std::runtime_error("cannot make a deep folder");
            }
            const int next = openat(folder, piece.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folders_.push_back(folder);
            pieces_.push_back(piece);
            folder = next;
            text_ += piece + "/";
        }
        folders_.push_back(folder);
    }
    ~DeepFolder()
    {
        for (const std::string& name : names()) {
            (void)unlinkat(folders_.back(), name.c_str(), 0);
        }
        for (std::size_t i = folders_.size() - 1; i > 0; --i) {
            (void)close(folders_[i]);
            (void)unlinkat(folders_[i - 1], pieces_[i - 1].c_str(), AT_REMOVEDIR);
        }
        (void)close(folders_[0]);
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The folder's path from the base, ending in a slash.
    const std::string& text() const { return text_; }

    void write(const char* name, const std::string& content) const
    {
        const int file = openat(folders_.back(), name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0 || ::write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
            close(file) != 0) {
            throw std::runtime_error("cannot write in a deep folder");
        }
    }

    std::string read(const char* name) const
    {
        const int file = openat(folders_.back(), name, O_RDONLY | O_CLOEXEC);
        std::string content;
        std::array<char, 4096> block{};
        for (ssize_t got = 0; file >= 0 && (got = ::read(file, block.data(), block.size())) > 0;) {
            content.append(block.data(), static_cast<std::size_t>(got));
        }
        (void)close(file);
        return content;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        DIR* const folder = fdopendir(openat(folders_.back(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (const dirent* entry = nullptr; folder != nullptr && (entry = readdir(folder)) != nullptr;) {
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") {
                found.emplace_back(entry->d_name);
            }
        }
        if (folder != nullptr) {
            (void)closedir(folder);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    static constexpr std::size_t PIECE = 200;
    std::string text_;
    std::vector<std::string> pieces_;
    std::vector<int> folders_;
};

// Paths past the length the system takes at once, or whose folder and a
// link's text together pass it: the output is replaced all the same, so a
// failed write leaves it as it was.
struct LongPath {
    const char* name;
    std::size_t folder_length;
    bool through_link;  // the output is named by an absolute link in the work folder
};

void PrintTo(const LongPath& path, std::ostream* os) { *os << path.name; }

const LongPath LONG_PATHS[] = {
    {"FolderOf4081Bytes", 4081, false},
    {"FolderPastPathMax", 4300, false},
    {"LinkPastPathMax", 4081, true},
};

class LongPaths : public testing::TestWithParam<std::tuple<Command, LongPath>> {
protected:
    CaseFolder folder_;
};

TEST_P(LongPaths, KeepTheOutputWhole)
{
    const auto& [command, long_path] = GetParam();
    std::filesystem::create_directories(folder_.path("work"));
    const DeepFolder deep(folder_.path("work"), long_path.folder_length);
    std::string output = deep.text() + "output";
    if (long_path.through_link) {
        std::filesystem::create_symlink(output, folder_.path("work/link"));
        output = folder_.path("work/link");
    }
    deep.write("output", "old");
    const std::string run = "\"$@\" \"$in\" '" + output + "'; echo \"status $?\"";
    const CommandResult failed =
        folder_.run(command, "need_strace; strace -o /dev/null -e inject=write:error=EIO:when=1 " + run);
    if (failed.standard_output.starts_with("skip: ")) {
        GTEST_SKIP() << failed.standard_output.substr(6);
    }
    EXPECT_EQ(failed.standard_output, "status 1\n");
    EXPECT_EQ(failed.standard_error, "Error writing to file.");
    EXPECT_EQ(deep.read("output"), "old");
    EXPECT_EQ(deep.names(), std::vector<std::string>{"output"});

    const CommandResult written = folder_.run(command, run);
    EXPECT_EQ(written.standard_output, "status 0\n");
    EXPECT_EQ(written.standard_error, "");
    EXPECT_EQ(deep.read("output"), read_whole_file(folder_.path("frame")));
    EXPECT_EQ(deep.names(), std::vector<std::string>{"output"});
    if (long_path.through_link) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder_.path("work/link")));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LongPaths,
                         testing::Combine(testing::Values(PIXFOLD, PIXUNFOLD), testing::ValuesIn(LONG_PATHS)),
                         [](const testing::TestParamInfo<LongPaths::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Extended attributes and access control lists: a replaced output keeps
// them exactly, gets none the folder would give a new file, and where they
// cannot all be read by the one writing, it is written in place, which keeps
// them.
std::map<std::string, std::string> extended_attributes(const std::string& path)
{
    std::map<std::string, std::string> found;
    std::array<char, 65536> names{};
    const ssize_t length = listxattr(path.c_str(), names.data(), names.size());
    for (std::size_t start = 0; length > 0 && start < static_cast<std::size_t>(length);) {
        const std::string name(names.data() + start);
        start += name.size() + 1;
        std::array<char, 65536> value{};
        const ssize_t size = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        found[name] = size < 0 ? "unreadable" : std::string(value.data(), static_cast<std::size_t>(size));
    }
    return found;
}

// A POSIX access control list as Linux stores it: a version, then entries
// of a tag, permission bits and an id, all little-endian.
std::string access_list(std::uint16_t owner, std::uint16_t user, std::uint16_t group, std::uint16_t mask,
                        std::uint16_t other)
{
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFFU);
        }
    };
    constexpr std::uint32_t NO_ID = 0xFFFFFFFFU;
    put(2, 4);
    const std::array<std::array<std::uint32_t, 3>, 5> entries{{
        {0x01, owner, NO_ID}, {0x02, user, 65534}, {0x04, group, NO_ID}, {0x10, mask, NO_ID}, {0x20, other, NO_ID}}};
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return bytes;
}

struct AttributeCase {
    const char* name;
    bool access_list;         // the old output has one, giving user 65534 rw-, and user.note
    bool folder_default_list; // the folder gives new files a list
    int owner;                // the old output's owner, -1 for whoever runs the test
    bool run_as_nobody;       // the command runs as user 65534 (when the test runs as root)
    std::uint32_t mode;
    bool in_place;            // the old file is written in place
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

const AttributeCase ATTRIBUTE_CASES[] = {
    {"AttributesAndListAreKept", true, false, -1, false, 0664, false},
    {"AttributesAndListAreKeptForAnOrdinaryUser", true, false, 65534, true, 0664, false},
    {"NoListIsAddedFromTheFolder", false, true, -1, false, 0640, false},
    // Attributes of a file that the writer may write but not read.
    {"UnreadableAttributesAreKeptInPlace", true, false, 1001, true, 0602, true},
};

class Attributes : public testing::TestWithParam<std::tuple<Command, AttributeCase>> {
protected:
    CaseFolder folder_;
};

TEST_P(Attributes, AreKeptWithTheOutput)
{
    const auto& [command, c] = GetParam();
    const bool root = geteuid() == 0;
    if (!root && (c.owner >= 0 || c.run_as_nobody)) {
        GTEST_SKIP() << "files of other users, which only root may set up";
    }
    std::filesystem::create_directories(folder_.path("work"));
    const std::string output = folder_.path("work/output");
    write_whole_file(output, "old");
    if (c.owner >= 0) {
        ASSERT_EQ(chown(folder_.path("work").c_str(), static_cast<uid_t>(c.owner), static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(chown(output.c_str(), static_cast<uid_t>(c.owner), static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(chmod(folder_.path("work").c_str(), 0777), 0);
    if (c.access_list) {
        const std::string list = access_list(6, 6, 0, 6, 2);
        if (setxattr(output.c_str(), "user.note", "kept", 4, 0) != 0 ||
            setxattr(output.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
            GTEST_SKIP() << "the test folder's file system keeps no extended attributes or access control lists";
        }
    }
    if (c.folder_default_list) {
        const std::string list = access_list(7, 7, 5, 7, 5);
        if (setxattr(folder_.path("work").c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0) {
            GTEST_SKIP() << "the test folder's file system keeps no access control lists";
        }
    }
    ASSERT_EQ(chmod(output.c_str(), c.mode), 0);
    struct stat old {};
    ASSERT_EQ(stat(output.c_str(), &old), 0);
    const auto attributes = extended_attributes(output);
    if (c.access_list) {
        ASSERT_EQ(attributes.count("system.posix_acl_access"), 1U);
    }

    const char* const script = R"sh(who=$1; shift
if [ "$who" = nobody ] && [ "$(id -u)" = 0 ]; then as_user 65534 65534 "" "$@" "$in" output; else "$@" "$in" output; fi
echo "status $?"; ls -A)sh";
    const CommandResult result = folder_.run(command, std::string("set -- ") + (c.run_as_nobody ? "nobody" : "self") +
                                                          " \"$@\"\n" + script);
    if (result.standard_output.starts_with("skip: ")) {
        GTEST_SKIP() << result.standard_output.substr(6);
    }
    EXPECT_EQ(result.standard_output, "status 0\noutput\n");
    EXPECT_EQ(result.standard_error, "");
    EXPECT_TRUE(read_whole_file(output) == read_whole_file(folder_.path("frame"))) << "the output is not the frame";
    EXPECT_EQ(extended_attributes(output), attributes);
    struct stat now {};
    ASSERT_EQ(stat(output.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777U, c.mode);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_ino == old.st_ino, c.in_place);
}

INSTANTIATE_TEST_SUITE_P(Cases, Attributes,
                         testing::Combine(testing::Values(PIXFOLD, PIXUNFOLD), testing::ValuesIn(ATTRIBUTE_CASES)),
                         [](const testing::TestParamInfo<Attributes::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

#endif

// A signal that ends the run between the new file's creation and its rename
// removes it, and an output the run created, and the run still ends by the
// signal; one the caller ignores stays ignored. The signal comes as the
// output's bytes are written. The script ends in `exec`, so that no shell
// reports the signal, and the test sees the run end by it.
struct Interruption {
    const char* name;
    const char* run;  // runs the command on $output
    bool ends_the_run;
};

void PrintTo(const Interruption& interruption, std::ostream* os) { *os << interruption.name; }

#define SIGNAL_AT_WRITE(signal) \
    "need_strace; ulimit -c 0; exec strace -o /dev/null -e inject=write:signal=" signal ":when=1 \"$@\" \"$in\" $output"

const Interruption INTERRUPTIONS[] = {
    {"Interrupt", SIGNAL_AT_WRITE("INT"), true},
    {"Terminate", SIGNAL_AT_WRITE("TERM"), true},
    {"HangUp", SIGNAL_AT_WRITE("HUP"), true},
    {"Quit", SIGNAL_AT_WRITE("QUIT"), true},
    // A file size limit the output passes.
    {"FileSizeLimit", "ulimit -c 0; ulimit -f 1; exec \"$@\" \"$in\" $output", true},
    {"IgnoredInterrupt", "trap '' INT; " SIGNAL_AT_WRITE("INT"), false},
};

// qemu-user, running a cross build's command, tells of a signal that dumps
// core (SIGQUIT) itself; the command says nothing.
std::string without_emulator_report(const std::string& standard_error)
{
    const std::string report = "qemu: uncaught target signal ";
    const bool emulated = !std::string(PROGRAM_EMULATOR).empty();
    if (emulated && standard_error.starts_with(report) && standard_error.find('\n') == standard_error.size() - 1) {
        return "";
    }
    return standard_error;
}

class Interrupted : public testing::TestWithParam<std::tuple<Command, Interruption>> {
protected:
    CaseFolder folder_;
};

TEST_P(Interrupted, LeavesNothingBehind)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "set up through a POSIX shell";
    }
    const auto& [command, interruption] = GetParam();
    std::filesystem::create_directories(folder_.path("work"));
    write_whole_file(folder_.path("work/old_output"), "old");
    for (const char* output : {"old_output", "new_output"}) {
        SCOPED_TRACE(output);
        const CommandResult result = folder_.run(command, std::string("output=") + output + "\n" + interruption.run);
        if (result.standard_output.starts_with("skip: ")) {
            GTEST_SKIP() << result.standard_output.substr(6);
        }
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(without_emulator_report(result.standard_error), "");
        EXPECT_EQ(result.exit_status, interruption.ends_the_run ? -1 : 0);
    }
    const std::string frame = read_whole_file(folder_.path("frame"));
    const FolderSnapshot expected = interruption.ends_the_run
                                        ? FolderSnapshot{{"old_output", "old"}}
                                        : FolderSnapshot{{"new_output", frame}, {"old_output", frame}};
    EXPECT_EQ(snapshot(folder_.path("work")), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteRules,
                         testing::Combine(testing::Values(PIXFOLD, PIXUNFOLD), testing::ValuesIn(WRITE_CASES)),
                         [](const testing::TestParamInfo<WriteRules::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Combine(testing::Values(PIXFOLD, PIXUNFOLD), testing::ValuesIn(INTERRUPTIONS)),
                         [](const testing::TestParamInfo<Interrupted::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

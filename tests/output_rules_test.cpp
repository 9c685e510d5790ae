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
#include <string>
#include <vector>

#include "bytes.hpp"
#include "commands.hpp"
#include "folder_snapshot.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <map>
#endif

namespace {

// Every case starts with the work folder as its working folder, $in the
// command's input, $frame what the command makes of it, and the command in
// "$@". skip says why a case cannot be given here; as_user runs a command as
// another user (uid, gid, supplementary groups or ""); same says whether two
// files hold the same bytes.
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
    {"DescriptorsAreWrittenWhereTheyStand", R"sh({ "$@" "$in" /dev/stdout; "$@" "$in" /dev/stdout; } >two; echo "status $?"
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
     "status 0\nstatus 0\nstatus 0\nstatus 0\nstatus 0\nstatus 0\nstatus 1\nsame\nsame\nsame\nappended\nto_stdout\ntwo\n",
     "Error opening file."},

    // A mount point cannot be renamed over, and a file system out of inodes
    // takes no new file: the output is written in place where `>` could
    // write it, and refused where it could not (no inode for a new output).
    {"MountPointAndNoInodesAreWrittenInPlace", R"sh(command -v unshare >/dev/null || skip "unshare is not installed"
if [ "$(id -u)" = 0 ]; then namespace="unshare -m"; else namespace="unshare -rm"; fi
$namespace true 2>/dev/null || skip "no mount namespace may be made here"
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
        EXPECT_EQ(result.standard_error, "");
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

// What a run leaves of the files it writes. A failed write, whether the
// system refuses the bytes, the file system is full or closing the file
// fails, leaves the input and any existing output byte for byte as they were
// and no other file behind. A successful one keeps what users rely on:
// permission bits, symbolic links, devices and pipes written directly, and a
// file in a folder that takes no new file written in place. Faults come from
// strace and from a full tmpfs in a mount namespace of the test's own; all of
// it is driven through a POSIX shell, so it is skipped where there is none.
#include <gtest/gtest.h>

#include <filesystem>

#include "bytes.hpp"
#include "commands.hpp"
#include "folder_snapshot.hpp"
#include "pixel_model.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

// Exit statuses by which a script says it cannot run here.
constexpr int TOOL_MISSING = 127;
constexpr int NOT_PERMITTED = 126;

class Output : public testing::TestWithParam<Command> {
protected:
    void SetUp() override
    {
        if (!HAS_POSIX_SHELL) {
            GTEST_SKIP() << "set up through a POSIX shell";
        }
    }

    std::string path(const std::string& name) const { return folder_.path(name); }

    // An input of the command's size, and what the command makes of it.
    std::string write_input(const std::string& name, std::uint32_t seed) const
    {
        const std::string input =
            bytes_of(random_bytes<pixfold::SOURCE_BLOCK_SIZE>(seed)).substr(0, GetParam().input_size);
        write_whole_file(path(name), input);
        return GetParam().model(input);
    }

    // `script` run with `arguments` as $1, $2 and so on, and after them the
    // command line that starts the command.
    CommandResult run_script(const std::string& script, const std::vector<std::string>& arguments) const
    {
        return run_command(shell_script(script) + arguments + own_program(GetParam().path));
    }

    FolderSnapshot snapshot() const { return ::snapshot(folder_.path()); }

private:
    WorkFolder folder_;
};

std::string command_name(const testing::TestParamInfo<Command>& info) { return info.param.name; }

// --- Faults ---------------------------------------------------------------

struct Fault {
    const char* name;
    // Runs the command, "$@", on $1 (the input) and $2 (the output) with the
    // fault injected, and prints its status; exits 127 or 126 when it
    // cannot inject the fault here.
    const char* script;
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

// The first write the command makes is its output's. LeakSanitizer, in a
// sanitizer build, cannot work under a tracer, so it is switched off there.
#define STRACE_SETUP                                                                                  \
    "command -v strace >/dev/null || exit 127\n"                                                      \
    "strace -o /dev/null true 2>/dev/null || exit 126\n"                                              \
    "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\n"
#define STRACE_WRITE_FAULT(error)                                                                     \
    STRACE_SETUP                                                                                      \
    "in=$1 out=$2; shift 2\n"                                                                         \
    "strace -o /dev/null -e inject=write:error=" error ":when=1 \"$@\" \"$in\" \"$out\"; echo \"status $?\""

// A refused write is one case whatever the system's reason: the commands
// never look at errno, and a full file system is the case after this table.
const Fault FAULTS[] = {
    {"WriteEIO", STRACE_WRITE_FAULT("EIO")},
    // The output's close is the first close, in a successful run rehearsed
    // on copies, of the descriptor its bytes were written to.
    {"CloseEIO", STRACE_SETUP R"sh(in=$1 out=$2; shift 2
rehearsal=$(mktemp -d) || exit 1
cp "$in" "$rehearsal/in"; if [ -e "$out" ]; then cp "$out" "$rehearsal/out"; fi
strace -o "$rehearsal/log" -e trace=write,close "$@" "$rehearsal/in" "$rehearsal/out" || exit 1
closes=$(awk '/^write\(/ { file = substr($0, 7, index($0, ",") - 7); written = 1; next }
/^close\(/ { count++; if (written && index($0, "close(" file ")") == 1) { print count; exit } }' "$rehearsal/log")
rm -rf "$rehearsal"
strace -o /dev/null -e inject=close:error=EIO:when=$closes "$@" "$in" "$out"; echo "status $?")sh"},
};

class FailedWrite : public testing::TestWithParam<std::tuple<Command, Fault>> {};

TEST_P(FailedWrite, LeavesEveryFileAsItWas)
{
    const auto& [command, fault] = GetParam();
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "faults are injected through a POSIX shell";
    }
    const WorkFolder folder;
    const std::string input = bytes_of(random_bytes<pixfold::SOURCE_BLOCK_SIZE>(31)).substr(0, command.input_size);
    write_whole_file(folder.path("input"), input);
    write_whole_file(folder.path("old_output"), bytes_of(random_bytes<3000>(32)));
    const FolderSnapshot before = snapshot(folder.path());

    for (const char* output : {"old_output", "new_output", "input"}) {
        SCOPED_TRACE(output);
        const CommandResult result = run_command(shell_script(fault.script) +
                                                 std::vector{folder.path("input"), folder.path(output)} +
                                                 own_program(command.path));
        if (result.exit_status == TOOL_MISSING) {
            GTEST_SKIP() << "strace is not installed";
        }
        if (result.exit_status == NOT_PERMITTED) {
            GTEST_SKIP() << "strace may not trace processes here";
        }
        EXPECT_EQ(result.standard_output, "status 1\n");
        EXPECT_EQ(result.standard_error, "Error writing to file.");
        EXPECT_EQ(snapshot(folder.path()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedWrite,
                         testing::Combine(testing::Values(PIXFOLD, PIXUNFOLD), testing::ValuesIn(FAULTS)),
                         [](const testing::TestParamInfo<FailedWrite::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A file system that is really full: a small tmpfs, filled up, in a mount
// namespace of this test's own, which an ordinary user may make where the
// system allows user namespaces, and root always.
TEST_P(Output, FullFileSystemLosesNothing)
{
    write_input("input", 33);
    write_whole_file(path("old_output"), bytes_of(random_bytes<3000>(34)));
    fs::create_directory(path("full"));
    const char* const script = R"(command -v unshare >/dev/null || exit 127
unshare -rm true 2>/dev/null || exit 126
exec unshare -rm sh -c '
mount -t tmpfs -o size=64k tmpfs "$1" 2>/dev/null || exit 126
full=$1 in=$2 old=$3; shift 3
cp "$in" "$full/input" && cp "$old" "$full/old_output" || exit 1
cat /dev/zero >"$full/filler" 2>/dev/null
for out in old_output new_output input; do
    "$@" "$full/input" "$full/$out"; echo "status $?"
done
rm "$full/filler"
ls -A "$full"
cmp "$in" "$full/input" && cmp "$old" "$full/old_output" && echo same
' sh "$@")";
    const CommandResult result = run_script(script, {path("full"), path("input"), path("old_output")});
    if (result.exit_status == TOOL_MISSING) {
        GTEST_SKIP() << "unshare is not installed";
    }
    if (result.exit_status == NOT_PERMITTED) {
        GTEST_SKIP() << "no mount namespace may be made here for a full file system";
    }
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, "status 1\nstatus 1\nstatus 1\ninput\nold_output\nsame\n");
    EXPECT_EQ(result.standard_error, "Error writing to file.Error writing to file.Error writing to file.");
}

// --- What a successful run keeps -----------------------------------------

TEST_P(Output, ExistingOutputKeepsItsPermissionBits)
{
    const std::string frame = write_input("input", 41);
    write_whole_file(path("old_output"), "old");
    const auto unusual = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    fs::permissions(path("old_output"), unusual);
    const CommandResult result = run_script(R"(in=$1 out=$2; shift 2; "$@" "$in" "$out")", {path("input"), path("old_output")});
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(read_whole_file(path("old_output")), frame);
    EXPECT_EQ(fs::status(path("old_output")).permissions(), unusual);
}

TEST_P(Output, NewOutputGetsWhatTheUmaskAllows)
{
    write_input("input", 42);
    const CommandResult result =
        run_script(R"(umask 027; in=$1 out=$2; shift 2; "$@" "$in" "$out")", {path("input"), path("new_output")});
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    const auto expected = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    EXPECT_EQ(fs::status(path("new_output")).permissions(), expected);
}

// The links stay; the file they name gets the output, whether it exists yet
// or not, through a relative link and a chain of two.
TEST_P(Output, SymbolicLinkIsWrittenThrough)
{
    const std::string frame = write_input("input", 43);
    fs::create_directory(path("sub"));
    write_whole_file(path("sub/target"), "old");
    fs::create_symlink("sub/target", path("link"));
    fs::create_symlink("link", path("link_to_link"));
    fs::create_symlink("sub/not_yet", path("dangling"));

    const CommandResult result = run_script(R"(in=$1 a=$2 b=$3; shift 3; "$@" "$in" "$a" && "$@" "$in" "$b")",
                                            {path("input"), path("link_to_link"), path("dangling")});
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(fs::read_symlink(path("link_to_link")), "link");
    EXPECT_EQ(fs::read_symlink(path("link")), "sub/target");
    EXPECT_EQ(fs::read_symlink(path("dangling")), "sub/not_yet");
    const FolderSnapshot expected{{"input", read_whole_file(path("input"))}, {"link", frame},
                                  {"link_to_link", frame},                   {"dangling", frame},
                                  {"sub", "/"},                              {"sub/target", frame},
                                  {"sub/not_yet", frame}};
    EXPECT_EQ(snapshot(), expected);
}

// A hard link is another name of the old file, which the run replaces.
TEST_P(Output, HardLinkKeepsTheOldOutput)
{
    const std::string frame = write_input("input", 44);
    write_whole_file(path("old_output"), "old");
    fs::create_hard_link(path("old_output"), path("other_name"));
    const CommandResult result = run_script(R"(in=$1 out=$2; shift 2; "$@" "$in" "$out")", {path("input"), path("old_output")});
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(read_whole_file(path("old_output")), frame);
    EXPECT_EQ(read_whole_file(path("other_name")), "old");
}

// A FIFO, standard output as a file and as a pipe: each is written directly
// and stays what it is.
TEST_P(Output, PipesAndStandardOutputAreWrittenDirectly)
{
    const std::string frame = write_input("input", 45);
    const char* const script = R"(in=$1 folder=$2; shift 2
mkfifo "$folder/fifo" || exit 1
cat "$folder/fifo" >"$folder/from_fifo" & reader=$!
"$@" "$in" "$folder/fifo"; echo "status $?"; wait $reader
"$@" "$in" /dev/stdout >"$folder/from_stdout"; echo "status $?"
"$@" "$in" /dev/stdout | cat >"$folder/from_pipe"; echo "status $?"
test -p "$folder/fifo" && echo "still a fifo")";
    const CommandResult result = run_script(script, {path("input"), path("")});
    EXPECT_EQ(result.standard_output, "status 0\nstatus 0\nstatus 0\nstill a fifo\n");
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(read_whole_file(path("from_fifo")), frame);
    EXPECT_EQ(read_whole_file(path("from_stdout")), frame);
    EXPECT_EQ(read_whole_file(path("from_pipe")), frame);
}

// A folder that takes no new file, holding an output that may be written:
// written in place, with nothing else left in the folder. Root may add to any
// folder, so as root the command runs as the unprivileged user "nobody".
TEST_P(Output, FolderTakingNoNewFileIsWrittenInPlace)
{
    fs::create_directory(path("locked"));
    const std::string frame = write_input("locked/input", 46);
    write_whole_file(path("locked/old_output"), std::string(3000, 'x'));
    fs::permissions(path("locked/old_output"), fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                                   ~fs::perms::others_exec);
    fs::permissions(path("locked"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const char* const script = R"sh(in=$1 out=$2; shift 2
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || exit 127
    set -- setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
fi
"$@" "$in" "$out")sh";
    const CommandResult result = run_script(script, {path("locked/input"), path("locked/old_output")});
    fs::permissions(path("locked"), fs::perms::owner_all, fs::perm_options::add);
    if (result.exit_status == TOOL_MISSING) {
        GTEST_SKIP() << "setpriv is not installed, and root may add to any folder";
    }
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    const FolderSnapshot expected{{"locked", "/"},
                                  {"locked/input", read_whole_file(path("locked/input"))},
                                  {"locked/old_output", frame}};
    EXPECT_EQ(snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, Output, testing::Values(PIXFOLD, PIXUNFOLD), command_name);

}  // namespace

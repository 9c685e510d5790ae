// The shipped executables as the loader sees them: hardened the way
// distributions build, loading nothing but the C library, running no code
// before main. Not built with sanitizers, which change all of that.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "run_command.hpp"
#include "test_files.hpp"

namespace {

std::string readelf(const char* option, const std::string& executable)
{
    const CommandResult result = run_command(shell_script("readelf -W $1 \"$2\"") + std::vector<std::string>{option, executable});
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    return result.standard_output;
}

// These checks are of ELF files; Windows and macOS executables have other
// formats, and the Windows ones are checked for their DLLs when CI builds them.
class Executable : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (read_whole_file(GetParam()).substr(0, 4) != "\x7f" "ELF") {
            GTEST_SKIP() << "not an ELF executable";
        }
    }
};

// Loading the C++ runtime alone would cost many times a whole conversion. On
// some machines (arm64) the stack protector's guard word lives in the dynamic
// loader, which is then named too; it is part of the C library.
TEST_P(Executable, LoadsOnlyTheCLibrary)
{
    const std::string dynamic = readelf("--dynamic", GetParam());
    std::set<std::string> needed;
    const std::regex library(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator match(dynamic.begin(), dynamic.end(), library), end; match != end; ++match) {
        needed.insert((*match)[1]);
    }
    EXPECT_TRUE(needed.contains("libc.so.6")) << dynamic;
    const std::regex c_library(R"(libc\.so\.6|ld-linux[-a-z0-9_]*\.so\.[0-9]+|ld64\.so\.[0-9]+)");
    for (const auto& name : needed) {
        EXPECT_TRUE(std::regex_match(name, c_library)) << name << " is not part of the C library";
    }
}

struct Hardening {
    const char* name;
    const char* readelf_option;
    const char* pattern;  // must be found in what readelf prints
};

TEST_P(Executable, IsHardened)
{
    const Hardening checks[] = {
        {"position-independent executable", "--file-header", R"(Type:\s+DYN)"},
        {"position-independent executable", "--dynamic", R"(\(FLAGS_1\)\s+Flags:.* PIE)"},
        {"read-only relocations", "--program-headers", R"(GNU_RELRO)"},
        {"immediate binding", "--dynamic", R"(\(FLAGS\)\s+BIND_NOW)"},
        {"stack protector", "--dyn-syms", R"(__stack_chk_fail)"},
    };
    for (const auto& check : checks) {
        EXPECT_TRUE(std::regex_search(readelf(check.readelf_option, GetParam()), std::regex(check.pattern)))
            << check.name << ": no " << check.pattern << " in readelf " << check.readelf_option;
    }
}

// The start files register one function of their own; a global constructor
// would add another.
TEST_P(Executable, RunsNoGlobalConstructors)
{
    std::smatch init_array;
    const std::string sections = readelf("--section-headers", GetParam());
    ASSERT_TRUE(std::regex_search(sections, init_array,
                                  std::regex(R"(\.init_array\s+INIT_ARRAY\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+))")));
    EXPECT_EQ(std::stoul(init_array[1], nullptr, 16), sizeof(void*)) << "bytes of .init_array";
}

INSTANTIATE_TEST_SUITE_P(Commands, Executable, testing::Values(PIXFOLD_COMMAND, PIXUNFOLD_COMMAND),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "pixfold" : "pixunfold");
                         });

// Checked libc calls leave no trace in the executable when every size is
// known at compile time, as here, so the compile commands are what shows them.
// MSVC has its stack protector on without a flag and no checked libc calls.
TEST(Executable, ProductCodeIsCompiledWithCheckedLibcCalls)
{
#ifdef _MSC_VER
    GTEST_SKIP() << "MSVC has no such flags to check";
#else
    if (!std::filesystem::exists(COMPILE_COMMANDS)) {
        GTEST_SKIP() << "this generator writes no compile commands";
    }
    const std::string commands = read_whole_file(COMPILE_COMMANDS);
    const std::regex entry(R"(\{[^{}]*\})");
    const std::regex file(R"re("file":\s*"([^"]*)")re");
    int product_files = 0;
    for (std::sregex_iterator match(commands.begin(), commands.end(), entry), end; match != end; ++match) {
        const std::string object = match->str();
        std::smatch source;
        if (!std::regex_search(object, source, file) || !source[1].str().starts_with(PRODUCT_SOURCE_DIR)) {
            continue;
        }
        ++product_files;
        if (EXPECT_FORTIFY) {
            EXPECT_NE(object.find("-D_FORTIFY_SOURCE=2"), std::string::npos) << object;
        }
        EXPECT_NE(object.find("-fstack-protector-strong"), std::string::npos) << object;
    }
    EXPECT_GT(product_files, 0);
#endif
}

}  // namespace

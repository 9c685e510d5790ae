// What `cmake --install` lays down, and the manual pages it installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_command.hpp"
#include "test_files.hpp"

namespace {

// The commands every build installs, and pixprep where libpng was found.
std::vector<std::string> installed_commands()
{
    std::vector<std::string> commands{"pixfold", "pixunfold", "pixpack"};
#ifdef PIXFOLD_BUILDS_PIXPREP
    commands.emplace_back("pixprep");
#endif
    return commands;
}

// Derived from the command list, so a build without pixprep expects no pixprep.1 either, and a
// command added there must come with a manual page.
std::vector<std::string> manual_pages()
{
    std::vector<std::string> pages;
    for (const std::string& command : installed_commands()) {
        pages.push_back(command + ".1");
    }
    return pages;
}

TEST(Install, PutsCommandsAndManualPagesInPlace)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "installs with the build machine's cmake, which a Windows program cannot start";
    }
    // The install goes into a fresh folder, so a file found below can only have come from this
    // run.
    const WorkFolder install;
    const std::string& prefix = install.path();
    const CommandResult installed =
        run_command({CMAKE_COMMAND_PATH, "--install", PROJECT_BUILD_DIR, "--prefix", prefix});
    // Fatal, with the installer's own output as the message, because every later check would fail
    // for the same reason.
    ASSERT_EQ(installed.exit_status, 0) << installed.standard_output << installed.standard_error;

    for (const std::string& command : installed_commands()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/bin/" + command)) << command;
    }
    // The line feeds on both sides of the searched text make it match a whole .Os line, so a
    // longer version that merely starts with PIXFOLD_VERSION does not pass.
    for (const std::string& page : manual_pages()) {
        EXPECT_NE(read_whole_file(prefix + "/share/man/man1/" + page).find("\n.Os pixfold " PIXFOLD_VERSION "\n"),
                  std::string::npos)
            << page << " does not name version " PIXFOLD_VERSION;
    }
    for (const char* file : {"share/cmake/pixfold/pixfoldConfig.cmake",
                             "share/cmake/pixfold/pixfoldConfigVersion.cmake",
                             "share/cmake/pixfold/pixfoldTargets.cmake",
                             "share/cmake/pixfold/pixfold_add_frames.cmake",
                             "share/cmake/pixfold/pixfold_player.cmake",
                             "share/pixfold/player/pixfold_player.h", "share/pixfold/player/pixfold_player.c",
                             "libexec/pixfold/pixfold-frames", "share/doc/pixfold/LICENSE",
                             "share/doc/pixfold/README.md", "share/doc/pixfold/CHANGELOG.md",
                             "share/doc/pixfold/docs/firmware.md"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
    }
    // The page is compared with the one in the build folder byte for byte, so a stale or altered
    // copy fails too. Its existence is asserted first, so that the comparison has a file to read.
    if (HAS_PAGE) {
        const std::string installed_page = prefix + "/share/pixfold/pixfold.html";
        ASSERT_TRUE(std::filesystem::is_regular_file(installed_page));
        EXPECT_EQ(read_whole_file(installed_page), read_whole_file(PROJECT_BUILD_DIR "/pixfold.html"));
    }
    // Starting a command without arguments shows that the installed copy runs from its new place,
    // since it must get as far as printing its usage.
    const CommandResult usage = run_command(own_program(prefix + "/bin/pixunfold"));
    EXPECT_EQ(usage.standard_output, "missing arguments...\nusage: pixunfold fileName.lcd fileName.bmp\n");
}

struct Renderer {
    const char* name;
    const char* script;  // renders the page "$1"; exits 127 when the renderer is missing
};

// GoogleTest finds this by argument-dependent lookup and names the renderer in failure messages
// instead of dumping the struct's bytes.
void PrintTo(const Renderer& renderer, std::ostream* os) { *os << renderer.name; }

class ManualPage : public testing::TestWithParam<std::tuple<Renderer, std::string>> {};

TEST_P(ManualPage, RendersWithoutWarnings)
{
    const auto& [renderer, page] = GetParam();
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "the renderers are driven through a POSIX shell";
    }
    // The page's path follows the script as its first argument. It is taken from MANUAL_DIR, so
    // this test does not depend on the install test having run.
    const CommandResult rendered = run_command(shell_script(renderer.script) + std::vector{std::string(MANUAL_DIR) + "/" + page});
    // The scripts exit with 127 themselves when `command -v` finds no renderer, which keeps a
    // missing tool apart from a page that fails.
    if (rendered.exit_status == 127) {
        GTEST_SKIP() << renderer.name << " is not installed";
    }
    EXPECT_EQ(rendered.exit_status, 0);
    // Both streams are joined because a warning on either one must fail the test, even when the
    // renderer exits with 0.
    EXPECT_EQ(rendered.standard_output + rendered.standard_error, "");
}

// Each renderer is paired with each page, so three commands give six tests and pixprep makes it
// eight. With -z groff prints no formatted text, and lint mode makes mandoc print only its
// findings, so a page without warnings leaves the output empty.
INSTANTIATE_TEST_SUITE_P(
    Pages, ManualPage,
    testing::Combine(
        testing::Values(Renderer{"mandoc", "command -v mandoc >/dev/null || exit 127\n"
                                           "mandoc -T lint -W warning \"$1\""},
                        Renderer{"groff", "command -v groff >/dev/null || exit 127\n"
                                          "groff -mandoc -Tutf8 -ww -z \"$1\""}),
        testing::ValuesIn(manual_pages())),
    [](const testing::TestParamInfo<ManualPage::ParamType>& info) {
        // Test names may not contain a dot, so "mandoc_pixfold.1" becomes "mandoc_pixfold_1".
        std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

}  // namespace

// pixfold-frames, the firmware build's conversion step, run as a process:
// every picture of the list, in its order, as pixfold converts it, in both of
// its output forms; pictures that cannot be read, that are not files, or that
// change while it runs, each of which leaves the output as it was; and a
// folder and names outside ASCII, which the build hands it on every system.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "pixel_model.hpp"
#include "pixfold_player.h"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

// The pictures' folder, the list's and the output's.
const char* const FOLDER = "画像 ✓";

class FramesCommand : public testing::Test {
protected:
    FramesCommand()
    {
        std::filesystem::create_directory(utf8_path(folder_.path(FOLDER)));
        write_whole_file(first, bytes_of(random_bytes<pixfold::SOURCE_BLOCK_SIZE>(1)));
        write_whole_file(second, bytes_of(random_bytes<pixfold::SOURCE_BLOCK_SIZE + 40>(2)));
    }

    std::string in_folder(const std::string& name) const { return folder_.path(FOLDER) + "/" + name; }

    static std::string frame_of(const std::string& picture)
    {
        return bytes_of(pixfold::model_pages(buffer_of<pixfold::SourceBlock>(read_whole_file(picture))));
    }

    static CommandResult run(const std::vector<std::string>& arguments)
    {
        return run_command(own_program(PIXFOLD_FRAMES_COMMAND) + arguments);
    }

private:
    WorkFolder folder_;

public:
    const std::string first = in_folder("écran.bmp");
    const std::string second = in_folder("日本語 2.bmp");
    const std::string list = in_folder("pictures.txt");
    const std::string output = in_folder("frames out");
};

// The bytes of the C form's octal escapes, and how many frames it closes.
std::string bytes_of_c_form(const std::string& text, int& frames)
{
    std::string bytes;
    frames = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            bytes += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else if (text.compare(i, 6, "    ,\n") == 0) {
            ++frames;
        }
    }
    return bytes;
}

TEST_F(FramesCommand, ConvertsEveryPictureInOrderInBothForms)
{
    // The first picture again, as an animation returns to a frame; no final line break.
    write_whole_file(list, first + "\n" + second + "\n" + first);
    const std::string expected = frame_of(first) + frame_of(second) + frame_of(first);

    const CommandResult binary = run({"binary", list, output});
    EXPECT_EQ(binary.standard_output, "");
    EXPECT_EQ(binary.standard_error, "");
    EXPECT_EQ(binary.exit_status, 0);
    EXPECT_EQ(read_whole_file(output), expected);

    const CommandResult c = run({"c", "frames", list, output});
    EXPECT_EQ(c.standard_error, "");
    EXPECT_EQ(c.exit_status, 0);
    int frames = 0;
    EXPECT_EQ(bytes_of_c_form(read_whole_file(output), frames), expected);
    EXPECT_EQ(frames, 3);
}

// The bytes of the numbers (0x..) after the C file's first '{'.
std::string bytes_of_numbers(const std::string& text)
{
    std::string bytes;
    for (std::size_t at = text.find("0x", text.find('{')); at != std::string::npos; at = text.find("0x", at + 4)) {
        bytes += static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
    }
    return bytes;
}

// The packed step's stream, played by the player firmware runs, gives the
// frames of the pictures in order, each shown for the delay; its header
// gives the stream's size and the count. A picture that cannot be read
// leaves both files as they were.
TEST_F(FramesCommand, PacksThePicturesWithTheirHeader)
{
    write_whole_file(list, first + "\n" + second + "\n" + first + "\n");
    const std::string header = in_folder("intro.h");
    const CommandResult result = run({"packed", "intro", list, header, output, "--delay", "7", "--align", "4"});
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    const std::string source = read_whole_file(output);
    EXPECT_NE(source.find("__attribute__((aligned(4)))"), std::string::npos);
    const std::string stream = bytes_of_numbers(source);
    const std::string declarations = read_whole_file(header);
    EXPECT_NE(declarations.find("#define INTRO_SIZE " + std::to_string(stream.size()) + "\n#define INTRO_COUNT 3\n"),
              std::string::npos);
    EXPECT_NE(declarations.find("extern const unsigned char intro[INTRO_SIZE];\n"), std::string::npos);

    pixfold_player player{};
    ASSERT_EQ(pixfold_player_open(&player, reinterpret_cast<const unsigned char*>(stream.data()), stream.size()), 0);
    std::string played;
    std::vector<unsigned> delays;
    for (pixfold::DisplayImage frame{}; pixfold_player_next(&player, frame.data()) == 1;) {
        played += bytes_of(frame);
        delays.push_back(pixfold_player_delay(&player));
    }
    EXPECT_EQ(played, frame_of(first) + frame_of(second) + frame_of(first));
    EXPECT_EQ(delays, std::vector<unsigned>(3, 7));

    const std::string missing = in_folder("absent.bmp");
    write_whole_file(list, first + "\n" + missing + "\n");
    const CommandResult refused = run({"packed", "intro", list, header, output});
    EXPECT_EQ(refused.standard_error, missing + ": Error opening file.\n");
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(read_whole_file(output), source);
    EXPECT_EQ(read_whole_file(header), declarations);
}

TEST_F(FramesCommand, NamesEveryUnreadablePictureAndLeavesTheOutputAsItWas)
{
    const std::string missing = in_folder("absent.bmp");
    const std::string short_picture = in_folder("short.bmp");
    write_whole_file(short_picture, std::string(pixfold::SOURCE_BLOCK_SIZE - 1, '\0'));
    write_whole_file(list, missing + "\n" + first + "\n" + short_picture + "\n");
    write_whole_file(output, "an old frame");

    const CommandResult result = run({"binary", list, output});
    EXPECT_EQ(result.standard_error, missing + ": Error opening file.\n" + short_picture + ": Error reading file.\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_whole_file(output), "an old frame");
}

// A failed run touches nothing its output argument names, whatever it is:
// the build tool runs the step again as long as what made it run is newer.
TEST_F(FramesCommand, AFailedRunLeavesAnyKindOfOutputAsItWas)
{
    namespace fs = std::filesystem;
    const std::string target = in_folder("important.txt");
    write_whole_file(target, "kept");
    const std::string empty_folder = in_folder("empty folder");
    fs::create_directory(utf8_path(empty_folder));
    std::vector<std::string> outputs = {target, empty_folder};
    const std::string link = in_folder("link");
    const std::string pipe = in_folder("pipe");
    if (HAS_POSIX_SHELL) {
        fs::create_symlink("important.txt", utf8_path(link));
        ASSERT_EQ(run_command(shell_script(R"(mkfifo "$1")") + std::vector{pipe}).exit_status, 0);
        outputs.push_back(link);
        outputs.push_back(pipe);
    }
    const std::string short_picture = in_folder("short.bmp");
    write_whole_file(short_picture, "BM");
    write_whole_file(list, short_picture + "\n");

    for (const std::string& kept : outputs) {
        const CommandResult no_list = run({"binary", in_folder("absent.txt"), kept});
        EXPECT_EQ(no_list.standard_error, in_folder("absent.txt") + ": cannot read the picture list\n");
        EXPECT_EQ(no_list.exit_status, 1);
        const CommandResult bad_picture = run({"c", "frames", list, kept});
        EXPECT_EQ(bad_picture.standard_error, short_picture + ": Error reading file.\n");
        EXPECT_EQ(bad_picture.exit_status, 1);
    }
    EXPECT_EQ(read_whole_file(target), "kept");
    EXPECT_TRUE(fs::is_directory(utf8_path(empty_folder)));
    EXPECT_TRUE(fs::is_empty(utf8_path(empty_folder)));
    if (HAS_POSIX_SHELL) {
        EXPECT_EQ(fs::read_symlink(utf8_path(link)), "important.txt");
        EXPECT_EQ(fs::symlink_status(utf8_path(pipe)).type(), fs::file_type::fifo);
    }
}

// A folder, a named pipe or a device among the pictures is named and never
// opened, so the run cannot wait on it; the other pictures are still read.
TEST_F(FramesCommand, RefusesPicturesThatAreNotFilesWithoutOpeningThem)
{
    const std::string folder = in_folder("folder.bmp");
    std::filesystem::create_directory(utf8_path(folder));
    std::string lines = folder + "\n" + first + "\n";
    std::string expected = folder + ": a folder, not a file\n";
    if (HAS_POSIX_SHELL) {
        const std::string pipe = in_folder("pipe.png");
        ASSERT_EQ(run_command(shell_script(R"(mkfifo "$1")") + std::vector{pipe}).exit_status, 0);
        lines += "128 none 0 100 100 100 stretch 50 50 white 0 0 0 0 0\t" + pipe + "\n/dev/null\n";
        expected += pipe + ": a named pipe, not a file\n/dev/null: a device, not a file\n";
    }
    write_whole_file(list, lines);
    write_whole_file(output, "an old frame");

    const CommandResult result = run({"binary", list, output});
    EXPECT_EQ(result.standard_error, expected);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_whole_file(output), "an old frame");
}

// The first picture is rewritten, with a new time of last change and its old
// size, just as the command opens the second, after reading the first: its
// frame would be the old picture's in frames newer than the new picture, so
// the run fails instead, naming it, and a run after it converts it.
TEST_F(FramesCommand, APictureChangedWhileItRunsFailsTheRunNamingIt)
{
    if (std::string(CHANGING_PICTURE_LIBRARY).empty()) {
        GTEST_SKIP() << "no LD_PRELOAD library to change a picture in this build";
    }
    const std::string changed = in_folder("changed.bmp");
    write_whole_file(changed, bytes_of(random_bytes<pixfold::SOURCE_BLOCK_SIZE>(3)));
    std::filesystem::last_write_time(utf8_path(first),
                                     std::filesystem::last_write_time(utf8_path(first)) - std::chrono::hours(1));
    write_whole_file(list, first + "\n" + second + "\n" + first + "\n");
    write_whole_file(output, "an old frame");

    const CommandResult result = run_command(
        shell_script(R"(CHANGE_WHEN_OPENING=$1 CHANGE_PICTURE=$2 CHANGE_TO=$3 LD_PRELOAD=$4; shift 4
export CHANGE_WHEN_OPENING CHANGE_PICTURE CHANGE_TO LD_PRELOAD; exec "$@")") +
        std::vector<std::string>{second, first, changed, CHANGING_PICTURE_LIBRARY} +
        own_program(PIXFOLD_FRAMES_COMMAND) + std::vector<std::string>{"binary", list, output});
    ASSERT_EQ(read_whole_file(first), read_whole_file(changed)) << "the picture was not changed";
    EXPECT_EQ(result.standard_error, first + ": changed while it was converted; build again\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_whole_file(output), "an old frame");

    const CommandResult again = run({"binary", list, output});
    EXPECT_EQ(again.standard_error, "");
    EXPECT_EQ(again.exit_status, 0);
    EXPECT_EQ(read_whole_file(output), frame_of(changed) + frame_of(second) + frame_of(changed));
}

TEST_F(FramesCommand, RefusesAWrongCommandLineOrAMissingList)
{
    write_whole_file(list, first + "\n");
    // The step is one of four words exactly: not in another case, and not
    // letters outside ASCII whose low seven bits spell one (é for i, ã for c,
    // in UTF-16 on Windows; as a Latin-1 byte elsewhere); each takes its own
    // files, and the placement only its own words, each once, with a sound value.
    std::vector<std::vector<std::string>> refused{
        {"hex", list, output},     {"Binary", list, output}, {"C", "f", list, output},
        {"binary ", list, output}, {"", list, output},       {"b\u00e9nary", list, output},
        {"\u00e3", "f", list, output},  {"binary", list},   {"binary", list, output, output},
        {"header", "f", list},     {"header", "f", list, output, "--progmem"},
        {"c", "f", list},          {"incbin", "f", list, output},
        {"c", "f", list, output, "--align"}, {"c", "f", list, output, "--align", "24"},
        {"c", "f", list, output, "--align", "0"}, {"c", "f", list, output, "--align", "016"},
        {"c", "f", list, output, "--align", "2097152"}, {"c", "f", list, output, "--section", "a b"},
        {"c", "f", list, output, "--section", "1st"}, {"c", "f", list, output, "--progmem", "--progmem"},
        {"c", "f", list, output, "--Progmem"}, {"packed", "f", list, output},
        {"packed", "f", list, output, output, "--progmem"}, {"packed", "f", list, output, output, "--delay"},
        {"packed", "f", list, output, output, "--delay", "65536"}, {"packed", "f", list, output, output, "--delay", "-1"},
        {"packed", "f", list, output, output, "--delay", "1", "--delay", "2"}, {"c", "f", list, output, "--delay", "5"}};
#ifndef _WIN32
    refused.push_back({"b\xe9nary", list, output});
    refused.push_back({"\xe3", "f", list, output});
#endif
    const std::string usage = "usage: pixfold-frames binary picture-list frames\n"
                              "       pixfold-frames header name picture-list header\n"
                              "       pixfold-frames c name picture-list source [placement]\n"
                              "       pixfold-frames incbin name picture-list frames source [placement]\n"
                              "       pixfold-frames packed name picture-list header source [--delay ms] [placement]\n"
                              "placement: --align bytes, --section name, --progmem (not for packed)\n";
    for (const std::vector<std::string>& arguments : refused) {
        const CommandResult format = run(arguments);
        EXPECT_EQ(format.standard_error, usage) << arguments[0] << " " << arguments.back();
        EXPECT_EQ(format.exit_status, 2) << arguments[0] << " " << arguments.back();
        EXPECT_FALSE(std::filesystem::exists(utf8_path(output))) << arguments[0];
    }

    const std::string absent_list = in_folder("absent.txt");
    const CommandResult missing = run({"binary", absent_list, output});
    EXPECT_EQ(missing.standard_error, absent_list + ": cannot read the picture list\n");
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_FALSE(std::filesystem::exists(utf8_path(output)));
}

// The header's names follow the core's rules: the header step writes them,
// and refuses, naming the pictures, what those rules refuse, as the other
// steps that name the array do, leaving the output as it was.
TEST_F(FramesCommand, WritesTheHeaderOrRefusesItsNames)
{
    write_whole_file(list, first + "\n" + second + "\n" + first + "\n");
    const CommandResult header = run({"header", "screens", list, output});
    EXPECT_EQ(header.standard_error, "");
    EXPECT_EQ(header.exit_status, 0);
    const std::string text = read_whole_file(output);
    EXPECT_NE(text.find("#define SCREENS_CRAN 0\n#define SCREENS_2 1\n#define SCREENS_COUNT 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("extern const unsigned char screens[SCREENS_COUNT][2048];\n"), std::string::npos) << text;

    const std::string upper = in_folder("Logo.bmp");
    const std::string lower = in_folder("logo.bmp");
    write_whole_file(upper, read_whole_file(first));
    write_whole_file(lower, read_whole_file(first));
    write_whole_file(list, upper + "\n" + lower + "\n");
    write_whole_file(output, "an old header");
    for (const std::string step : {"header", "c", "incbin"}) {
        std::vector<std::string> arguments{step, "screens", list, output};
        if (step == "incbin") {
            arguments.insert(arguments.begin() + 3, in_folder("frames"));
        }
        const CommandResult clash = run(arguments);
        EXPECT_EQ(clash.standard_error, "pixfold-frames: rename a picture; two names would be one:\n  " + lower +
                                            " would define SCREENS_LOGO, which is already the index of " + upper +
                                            "\n")
            << step;
        EXPECT_EQ(clash.exit_status, 1) << step;
        EXPECT_EQ(read_whole_file(output), "an old header") << step;
    }
    const CommandResult keyword = run({"header", "int", list, output});
    EXPECT_EQ(keyword.standard_error, "pixfold-frames: \"int\" is a C or C++ keyword or names main(); choose another "
                                      "name for the array\n");
    EXPECT_EQ(keyword.exit_status, 1);
    EXPECT_EQ(read_whole_file(output), "an old header");
}

TEST_F(FramesCommand, RefusesPictureSettingsItDoesNotKnow)
{
    // Each is one word off the fifteen pixfold_add_frames() writes; the
    // picture is never opened.
    const std::string picture = in_folder("drawing.png");
    for (const char* settings : {
             "128 none 0 100 100 100 stretch 50 50 white 0 0 0 0",
             "128 none 0 100 100 100 stretch 50 50 white 0 0 0 0 0 0",
             "256 none 0 100 100 100 stretch 50 50 white 0 0 0 0 0",
             "12x none 0 100 100 100 stretch 50 50 white 0 0 0 0 0",
             "-1 none 0 100 100 100 stretch 50 50 white 0 0 0 0 0",
             "128 floyd 0 100 100 100 stretch 50 50 white 0 0 0 0 0",
             "128 none 2 100 100 100 stretch 50 50 white 0 0 0 0 0",
             "128 none 0 401 100 100 stretch 50 50 white 0 0 0 0 0",
             "128 none 0 100 -5 100 stretch 50 50 white 0 0 0 0 0",
             "128 none 0 100 100 9 stretch 50 50 white 0 0 0 0 0",
             "128 none 0 100 100 100 crop 50 50 white 0 0 0 0 0",
             "128 none 0 100 100 100 stretch 101 50 white 0 0 0 0 0",
             "128 none 0 100 100 100 stretch 50 5x white 0 0 0 0 0",
             "128 none 0 100 100 100 stretch 50 50 grey 0 0 0 0 0",
             "128 none 0 100 100 100 stretch 50 50 white 0 45 0 0 0",
             "128 none 0 100 100 100 stretch 50 50 white 0 0 2 0 0",
             "128 none 0 100 100 100 stretch 50 50 white 0 0 0 0 2",
             "128  none 0 100 100 100 stretch 50 50 white 0 0 0 0 0"}) {
        write_whole_file(list, std::string(settings) + "\t" + picture + "\n");
        const CommandResult result = run({"binary", list, output});
        EXPECT_EQ(result.standard_error, picture + ": the picture list holds settings pixfold-frames does not know\n")
            << settings;
        EXPECT_EQ(result.exit_status, 1) << settings;
        EXPECT_FALSE(std::filesystem::exists(utf8_path(output))) << settings;
    }
}

}  // namespace

// pixfold-frames, the firmware build's conversion step, run as a process:
// every picture of the list, in its order, as pixfold converts it, in both of
// its output forms; pictures that cannot be read; and a folder and names
// outside ASCII, which the build hands it on every system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bytes.hpp"
#include "pixel_model.hpp"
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
    const std::string second = in_folder("日本語.bmp");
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

    const CommandResult c = run({"c", list, output});
    EXPECT_EQ(c.standard_error, "");
    EXPECT_EQ(c.exit_status, 0);
    int frames = 0;
    EXPECT_EQ(bytes_of_c_form(read_whole_file(output), frames), expected);
    EXPECT_EQ(frames, 3);
}

TEST_F(FramesCommand, NamesEveryUnreadablePictureAndLeavesNoOutput)
{
    const std::string missing = in_folder("absent.bmp");
    const std::string short_picture = in_folder("short.bmp");
    write_whole_file(short_picture, std::string(pixfold::SOURCE_BLOCK_SIZE - 1, '\0'));
    write_whole_file(list, missing + "\n" + first + "\n" + short_picture + "\n");
    write_whole_file(output, "an old frame");

    const CommandResult result = run({"binary", list, output});
    EXPECT_EQ(result.standard_error, missing + ": Error opening file.\n" + short_picture + ": Error reading file.\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_FALSE(std::filesystem::exists(utf8_path(output)));
}

TEST_F(FramesCommand, RefusesAnUnknownFormatOrAMissingList)
{
    write_whole_file(list, first + "\n");
    const CommandResult format = run({"hex", list, output});
    EXPECT_EQ(format.standard_error, "usage: pixfold-frames binary|c picture-list output\n");
    EXPECT_EQ(format.exit_status, 2);

    const std::string absent_list = in_folder("absent.txt");
    const CommandResult missing = run({"binary", absent_list, output});
    EXPECT_EQ(missing.standard_error, absent_list + ": cannot read the picture list\n");
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_FALSE(std::filesystem::exists(utf8_path(output)));
}

TEST_F(FramesCommand, RefusesPictureSettingsItDoesNotKnow)
{
    // Each is one word off the five pixfold_add_frames() writes; the picture
    // is never opened.
    const std::string picture = in_folder("drawing.png");
    for (const char* settings : {"128 none stretch 0", "128 none stretch 0 0 0", "256 none stretch 0 0",
                                 "12x none stretch 0 0", "-1 none stretch 0 0", "128 floyd stretch 0 0",
                                 "128 none crop 0 0", "128 none stretch 0 2", "128  none stretch 0 0"}) {
        write_whole_file(list, std::string(settings) + "\t" + picture + "\n");
        const CommandResult result = run({"binary", list, output});
        EXPECT_EQ(result.standard_error, picture + ": the picture list holds settings pixfold-frames does not know\n")
            << settings;
        EXPECT_EQ(result.exit_status, 1) << settings;
        EXPECT_FALSE(std::filesystem::exists(utf8_path(output))) << settings;
    }
}

}  // namespace

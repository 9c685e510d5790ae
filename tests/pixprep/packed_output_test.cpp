// pixprep writing a packed animation: the frames of every picture in turn,
// each shown for --delay, as the player that firmware runs plays them back;
// the frames held against the .lcd pixprep writes of each picture alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pixfold_player.h"
#include "png_file.hpp"
#include "pixprep_command.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

// A grey picture of stripes `width` pixels wide: each a different frame.
std::string striped_picture(unsigned width)
{
    std::vector<unsigned char> samples(std::size_t{256} * 64);
    for (std::size_t at = 0; at < samples.size(); ++at) {
        samples[at] = (at % 256 / width) % 2 == 0 ? 0 : 255;
    }
    return png_file(256, 64, PngColour::grey, samples);
}

struct Played {
    std::string frames;  // one 2048-byte frame after another
    std::vector<unsigned> delays;
    int end = 0;         // what the player last returned
};

Played play(const std::string& stream)
{
    Played played;
    pixfold_player player{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(stream.data());
    played.end = pixfold_player_open(&player, bytes, stream.size());
    unsigned char frame[2048] = {};
    while (played.end == 0 && (played.end = pixfold_player_next(&player, frame)) == 1) {
        played.frames.append(reinterpret_cast<const char*>(frame), sizeof frame);
        played.delays.push_back(pixfold_player_delay(&player));
        played.end = 0;
    }
    return played;
}

// Options apply to every picture; a picture may come more than once.
TEST(PixprepPacked, PlaysBackTheFramesOfEveryPictureInTurn)
{
    const WorkFolder folder;
    std::string expected;
    for (const char* name : {"a", "b"}) {
        write_whole_file(folder.path(std::string(name) + ".png"), striped_picture(name[0] == 'a' ? 3 : 40));
        const CommandResult frame =
            pixprep({"--invert", folder.path(std::string(name) + ".png"), folder.path(std::string(name) + ".lcd")});
        ASSERT_EQ(frame.exit_status, 0) << frame.standard_error;
    }
    expected = read_whole_file(folder.path("a.lcd")) + read_whole_file(folder.path("b.lcd")) +
               read_whole_file(folder.path("a.lcd"));

    const std::vector<std::pair<std::vector<std::string>, unsigned>> runs = {
        {{"--delay", "40"}, 40}, {{"--delay=0"}, 0}, {{"--delay=65535"}, 65535}, {{}, 100}};
    for (const auto& [delay, shown] : runs) {
        std::vector<std::string> arguments = delay;
        arguments.insert(arguments.end(), {"-i", folder.path("a.png"), folder.path("b.png"), folder.path("a.png"),
                                           folder.path("new.PXA")});
        const CommandResult result = pixprep(arguments);
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.exit_status, 0);
        const Played played = play(read_whole_file(folder.path("new.PXA")));
        EXPECT_EQ(played.end, 0);
        EXPECT_EQ(played.frames, expected);
        EXPECT_EQ(played.delays, std::vector<unsigned>(3, shown));
    }
}

TEST(PixprepPacked, OnePictureIsAnAnimationOfOneFrame)
{
    const WorkFolder folder;
    write_whole_file(folder.path("a.png"), striped_picture(5));
    ASSERT_EQ(pixprep({folder.path("a.png"), folder.path("a.lcd")}).exit_status, 0);
    const CommandResult result = pixprep({"--format=pxa", folder.path("a.png"), folder.path("a.out")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    const Played played = play(read_whole_file(folder.path("a.out")));
    EXPECT_EQ(played.frames, read_whole_file(folder.path("a.lcd")));
    EXPECT_EQ(played.delays, std::vector<unsigned>{100});
}

// A picture that cannot be read, wherever it comes, ends the run before
// anything is written.
TEST(PixprepPacked, WritesNothingWhenAPictureCannotBeRead)
{
    const WorkFolder folder;
    write_whole_file(folder.path("a.png"), striped_picture(5));
    write_whole_file(folder.path("text.png"), "not a picture\n");
    const CommandResult result =
        pixprep({folder.path("a.png"), folder.path("text.png"), folder.path("a.png"), folder.path("new.pxa")});
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error, "pixprep: " + folder.path("text.png") +
                                         ": not a PNG, JPEG, GIF, WebP or BMP file, nor a C array or hex dump of frames\n");
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_FALSE(std::filesystem::exists(utf8_path(folder.path("new.pxa"))));
}

}  // namespace

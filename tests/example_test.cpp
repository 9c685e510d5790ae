#include <gtest/gtest.h>

#include <filesystem>

#include "run_command.hpp"
#include "test_files.hpp"

namespace {

// The committed picture is what its drawing program makes, so either can be
// changed without the other going stale.
TEST(Example, CommittedPictureIsWhatDrawExampleDraws)
{
    const WorkFolder folder;
    const CommandResult drawn = run_command(own_program(DRAW_EXAMPLE_COMMAND) + std::vector{folder.path("pixfold.bmp")});
    ASSERT_EQ(drawn.exit_status, 0) << drawn.standard_error;
    EXPECT_EQ(read_whole_file(folder.path("pixfold.bmp")), read_whole_file(EXAMPLE_PICTURE));
}

}  // namespace

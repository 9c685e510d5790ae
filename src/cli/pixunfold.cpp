// pixunfold fileName.lcd fileName.bmp
//
// The inverse of pixfold: turns a 2048-byte display frame back into a
// 256 x 64 1-bit BMP that image viewers open and pixfold converts back into
// the same frame. Lit pixels show black. The output is opened only after the
// input has been read in full and closed, and a failed write leaves it as it
// was.
#include <cstdlib>

#include "command_line.hpp"
#include "file_io.hpp"
#include "pixfold/convert.hpp"
#include "platform.hpp"

namespace {

constexpr UsageTexts PIXUNFOLD_USAGE{
    "too many arguments...\n",
    "missing arguments...\n",
    "usage: pixunfold fileName.lcd fileName.bmp\n",
};

}  // namespace

int COMMAND_ENTRY_POINT(int argc, NativeChar* argv[])
{
    if (!prepare_standard_streams()) {
        return EXIT_FAILURE;
    }
    if (!has_two_paths(argc, PIXUNFOLD_USAGE)) {
        return EXIT_SUCCESS;
    }
    pixfold::DisplayImage display_image{};
    pixfold::SourceBlock bitmap{};
    if (const FileStatus read = read_file_start(argv[1], display_image); read != FileStatus::done) {
        return report_failure(read);
    }
    pixfold::convert_to_bitmap(display_image, bitmap);
    if (const FileStatus written = write_file(argv[2], bitmap); written != FileStatus::done) {
        return report_failure(written);
    }
    return EXIT_SUCCESS;
}

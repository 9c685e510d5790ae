// pixfold fileName.bmp fileName.lcd
//
// Turns a 256 x 64 1-bit BMP into the 2048-byte frame of a page-addressed
// monochrome LCD. The output is opened only after the input has been read in
// full and closed, so a failed read leaves the output path untouched and both
// paths may name the same file; a failed write leaves it as it was too.
#include <cstdlib>

#include "command_line.hpp"
#include "file_io.hpp"
#include "pixfold/convert.hpp"
#include "platform.hpp"

namespace {

// The spelling is the command's own; scripts match these lines.
constexpr UsageTexts PIXFOLD_USAGE{
    "too many argumets...\n",
    "missing argumets...\n",
    "usage: pixfold fileName.bmp fileName.lcd\n",
};

}  // namespace

int COMMAND_ENTRY_POINT(int argc, NativeChar* argv[])
{
    if (!prepare_standard_streams()) {
        return EXIT_FAILURE;
    }
    if (!has_two_paths(argc, PIXFOLD_USAGE)) {
        return EXIT_SUCCESS;
    }
    pixfold::SourceBlock source_block{};
    pixfold::DisplayImage display_image{};
    if (const FileStatus read = read_file_start(argv[1], source_block); read != FileStatus::done) {
        return report_failure(read);
    }
    pixfold::convert_to_pages(source_block, display_image);
    if (const FileStatus written = write_file(argv[2], display_image); written != FileStatus::done) {
        return report_failure(written);
    }
    return EXIT_SUCCESS;
}

// pixfold fileName.bmp fileName.lcd
//
// Turns a 256 x 64 1-bit BMP into the 2048-byte frame of a page-addressed
// monochrome LCD. The run, and what it promises of both files, is
// run_conversion's (conversion_command.hpp); here is what is pixfold's own.
#include "command_line.hpp"
#include "conversion_command.hpp"
#include "pixfold/convert.hpp"
#include "platform.hpp"

namespace pixfold {
namespace {

// The spelling is the command's own; scripts match these lines.
constexpr UsageTexts PIXFOLD_USAGE{
    "too many argumets...\n",
    "missing argumets...\n",
    "usage: pixfold fileName.bmp fileName.lcd\n",
};

}  // namespace
}  // namespace pixfold

int COMMAND_ENTRY_POINT(int argc, pixfold::NativeChar* argv[])
{
    return pixfold::run_conversion(argc, argv, pixfold::PIXFOLD_USAGE, pixfold::convert_to_pages);
}

// pixunfold fileName.lcd fileName.bmp
//
// The inverse of pixfold: turns a 2048-byte display frame back into a
// 256 x 64 1-bit BMP that image viewers open and pixfold converts back into
// the same frame. Lit pixels show black. The run, and what it promises of
// both files, is run_conversion's (conversion_command.hpp).
#include "command_line.hpp"
#include "conversion_command.hpp"
#include "pixfold/convert.hpp"
#include "platform.hpp"

namespace pixfold {
namespace {

constexpr UsageTexts PIXUNFOLD_USAGE{
    "too many arguments...\n",
    "missing arguments...\n",
    "usage: pixunfold fileName.lcd fileName.bmp\n",
};

}  // namespace
}  // namespace pixfold

int COMMAND_ENTRY_POINT(int argc, pixfold::NativeChar* argv[])
{
    return pixfold::run_conversion(argc, argv, pixfold::PIXUNFOLD_USAGE, pixfold::convert_to_bitmap);
}

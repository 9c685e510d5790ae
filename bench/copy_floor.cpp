// copy_floor in.bmp out.lcd
//
// pixfold's file work and nothing else: the same reads, writes and checks,
// with the pixel bytes copied instead of converted. No run of pixfold can be
// cheaper, so it is the floor pixfold is measured against.
#include <algorithm>
#include <cstdlib>

#include "command_line.hpp"
#include "file_io.hpp"
#include "pixfold/layout.hpp"
#include "platform.hpp"

using namespace pixfold;

int COMMAND_ENTRY_POINT(int argc, pixfold::NativeChar* argv[])
{
    prepare_standard_streams();
    if (!has_two_paths(argc, {"too many arguments\n", "missing arguments\n", "usage: copy_floor in.bmp out.lcd\n"})) {
        return EXIT_SUCCESS;
    }
    SourceBlock source_block{};
    DisplayImage display_image{};
    read_file_start(argv[1], source_block);
    std::copy_n(source_block.begin() + PIXEL_DATA_OFFSET, DISPLAY_IMAGE_SIZE, display_image.begin());
    write_file(argv[2], display_image);
    return EXIT_SUCCESS;
}

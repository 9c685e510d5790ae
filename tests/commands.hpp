// The two commands as the process-level tests see them: their replies to a
// wrong argument count, the size of the input they take, and the output they
// must write for it, worked out from the pixel formulas.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "bytes.hpp"
#include "pixfold/convert.hpp"
#include "pixel_model.hpp"

struct Command {
    const char* name;
    const char* path;
    std::string missing;   // the reply to fewer than two paths
    std::string too_many;  // the reply to more
    std::size_t input_size;
    // The whole output for the first input_size bytes of an input.
    std::function<std::string(const std::string&)> model;
};

inline void PrintTo(const Command& command, std::ostream* os) { *os << command.name; }

inline const Command PIXFOLD{
    "pixfold",
    PIXFOLD_COMMAND,
    "missing argumets...\nusage: pixfold fileName.bmp fileName.lcd\n",
    "too many argumets...\nusage: pixfold fileName.bmp fileName.lcd\n",
    pixfold::SOURCE_BLOCK_SIZE,
    [](const std::string& input) { return bytes_of(pixfold::model_pages(buffer_of<pixfold::SourceBlock>(input))); },
};

inline const Command PIXUNFOLD{
    "pixunfold",
    PIXUNFOLD_COMMAND,
    "missing arguments...\nusage: pixunfold fileName.lcd fileName.bmp\n",
    "too many arguments...\nusage: pixunfold fileName.lcd fileName.bmp\n",
    pixfold::DISPLAY_IMAGE_SIZE,
    [](const std::string& input) { return bytes_of(pixfold::model_bitmap(buffer_of<pixfold::DisplayImage>(input))); },
};

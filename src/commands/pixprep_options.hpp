// pixprep's command line: GNU-style options anywhere among the two operands,
// read into the picture preparation's settings and the output's kind. No
// I/O: the caller writes the help, the version or the complaint.
//
//   pixprep [options] picture.png output.bmp|output.lcd|output.h
//   pixprep [options] picture.png... output.pxa
//
// Long options take their value as --name=value or as the next argument;
// short ones as -t100 or -t 100, and flags may be bundled (-it 100). "--"
// ends the options. Each option may be given more than once; the last wins.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pixfold/pack.hpp"
#include "pixfold/prepare.hpp"
#include "platform.hpp"

namespace pixfold {

enum class OutputKind : std::uint8_t {
    bitmap,    // the 2110-byte BMP pixfold reads
    frame,     // the 2048-byte frame itself
    c_header,  // a C header that holds the frame, its array named after the output's stem
    packed,    // a packed animation of the frames of every picture (pixfold/pack.hpp)
};

enum class Request : std::uint8_t { prepare, help, version, usage_error };

// A complaint about the command line, shown as
//   pixprep: <before><argument><after>
// where `argument` is the user's own text (a path or an option as given), or
// nothing when it is null.
struct UsageError {
    const char* before = "";
    const NativeChar* argument = nullptr;
    const char* after = "";
};

struct CommandLine {
    Request request = Request::prepare;
    pixfold::PrepareOptions preparation;
    OutputKind output_kind = OutputKind::frame;
    const NativeChar* picture = nullptr;  // the first of `pictures`
    std::vector<const NativeChar*> pictures;  // one, or for a packed animation one or more
    const NativeChar* output = nullptr;
    std::uint16_t delay_ms = DEFAULT_DELAY_MS;  // each frame's, in a packed animation
    UsageError error;  // for Request::usage_error
};

// Reads the arguments after the program's name. --help and --version answer at once, as
// they are met. The output's kind is --format's, or else told by the output's
// name ending in .bmp, .lcd, .h or .pxa, its ASCII letters in either case; a name
// ending otherwise, with no --format, is a usage error. Only a packed animation
// takes more than one picture, its frames in the pictures' order, and --delay.
CommandLine read_command_line(std::span<const NativeChar* const> arguments);

}  // namespace pixfold

// pixprep's command line: GNU-style options anywhere among the two operands,
// read into the picture preparation's settings and the output's kind. No
// I/O: the caller writes the help, the version or the complaint.
//
//   pixprep [options] picture.png output.bmp|output.lcd|output.h
//
// Long options take their value as --name=value or as the next argument;
// short ones as -t100 or -t 100, and flags may be bundled (-it 100). "--"
// ends the options. Each option may be given more than once; the last wins.
#pragma once

#include <cstdint>
#include <span>

#include "pixfold/prepare.hpp"
#include "platform.hpp"

namespace pixfold {

enum class OutputKind : std::uint8_t {
    bitmap,    // the 2110-byte BMP pixfold reads
    frame,     // the 2048-byte frame itself
    c_header,  // a C header that holds the frame, its array named after the output's stem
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
    const NativeChar* picture = nullptr;
    const NativeChar* output = nullptr;
    UsageError error;  // for Request::usage_error
};

// Reads the arguments after the program's name. --help and --version answer at once, as
// they are met. The output's kind is --format's, or else told by the output's
// name ending in .bmp, .lcd or .h, its ASCII letters in either case; a name ending
// otherwise, with no --format, is a usage error.
CommandLine read_command_line(std::span<const NativeChar* const> arguments);

}  // namespace pixfold

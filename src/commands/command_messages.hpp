// What the commands that name themselves in their messages share (pixprep,
// pixpack): their ASCII words read from arguments in the system's own form,
// "-" for a standard stream, "<command>: <path>: <cause>" lines on standard
// error, and the writing of an output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform.hpp"

namespace pixfold {

// Options and their values are ASCII, whatever a native character is.
constexpr NativeChar native(char c) { return static_cast<NativeChar>(static_cast<unsigned char>(c)); }

// Whether `text` is the ASCII `word`, character for character.
constexpr bool equals(const NativeChar* text, const char* word)
{
    for (; *word != '\0'; ++text, ++word) {
        if (*text != native(*word)) {
            return false;
        }
    }
    return *text == native('\0');
}

// Whether a path is "-": standard input or standard output.
constexpr bool is_standard_stream(const NativeChar* path) { return equals(path, "-"); }

// Text, and a number in decimal, on standard error.
void put(const char* text);
void put(std::uint64_t number);

// <command>: <path>: <cause...>, one line on standard error.
void complain(const char* command, const NativeChar* path, std::initializer_list<const char*> cause);

// Writes `bytes` as the whole content of `path`, or to standard output for
// "-", as every command writes its output (file_io.hpp): a file is replaced
// only once the new one is whole, so a failed write leaves it as it was.
// False, with the complaint made, when it cannot.
bool write_output(const char* command, const NativeChar* path, std::span<const unsigned char> bytes);

}  // namespace pixfold

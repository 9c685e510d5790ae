// The C texts that hold frames, made from the names of c_names.hpp: the
// header and the C file of pixfold_add_frames' library, in either of its
// forms, and the header that stands alone (pixprep's and the page's); and
// the same for a packed animation of frames.
//
// Every header refuses, when the compiler reads it, a name it defines that
// another header has defined already (`#if defined(X)` ... `#error`): two
// headers made apart cannot know each other's names, so the refusal comes
// where both meet. The array's name is defined as itself for that, which
// changes nothing else.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pixfold/c_names.hpp"

namespace pixfold {

// Where the library puts the array; an empty section or an alignment of 0
// leaves it to the compiler. PROGMEM keeps it in flash on AVR.
struct FramesPlacement {
    std::uint32_t align = 0;
    std::string_view section;
    bool progmem = false;
};

// Each text begins "Made by <maker> ..." and, in the library's forms, names
// the maker in its #error lines too. `names` is a FrameNames whose status is
// ok; `frames` is names.frames frames of DISPLAY_IMAGE_SIZE bytes, one after
// the other.

// The library's header: the index constants, the count, and the array
// declared extern (with C linkage from C++).
std::string library_header(const FrameNames& names, std::string_view maker);

// The library's C file in ISO C: the array defined with its placement
// (spelt for GCC, Clang and armcc, MSVC, IAR, and C11 otherwise), each frame
// one string literal, which every C compiler takes and compiles far faster
// than a list of numbers.
std::string library_source(const FrameNames& names, std::string_view maker, const FramesPlacement& placement,
                           std::span<const unsigned char> frames);

// The library's C file for GNU C on ELF targets: a top-level asm statement
// defines the array as the bytes of the file at `frames_path`, which the
// assembler takes whole with .incbin; the path may hold any byte.
std::string incbin_source(const FrameNames& names, std::string_view maker, const FramesPlacement& placement,
                          std::string_view frames_path);

// A header that holds the frames itself, defined static, for one source
// file of C or C++ to include; with `progmem` they stay in flash on AVR.
std::string standalone_header(const FrameNames& names, std::string_view maker, bool progmem,
                              std::span<const unsigned char> frames);

// A packed animation's texts, for the stream of pixfold/pack.hpp: `names` a
// PackedNames whose status is ok, `stream` the packed animation of `frames`
// frames. The player reads the stream as ordinary data, which on AVR is RAM,
// not flash: a stream is never placed with PROGMEM, and placement.progmem is
// not looked at.

// The library's header: the size and the count, and the stream declared
// extern (with C linkage from C++).
std::string packed_library_header(const PackedNames& names, std::string_view maker, std::size_t frames,
                                  std::span<const unsigned char> stream);

// The library's C file in ISO C: the stream defined with its placement, as
// numbers (one array takes one string literal, and C99 promises none of more
// than 4095 characters).
std::string packed_library_source(const PackedNames& names, std::string_view maker, std::size_t frames,
                                  const FramesPlacement& placement, std::span<const unsigned char> stream);

// A header that holds the stream itself, defined static, for one source
// file of C or C++ to include.
std::string packed_standalone_header(const PackedNames& names, std::string_view maker, std::size_t frames,
                                     std::span<const unsigned char> stream);

}  // namespace pixfold

// The names that generated C gives an array of frames and its pictures, one
// set of rules for every front end: pixfold_add_frames' build step, pixprep's
// C header and the page's.
//
// The array is named as asked: a C identifier that is no C or C++ keyword,
// not main and reserves nothing (no leading, trailing or doubled
// underscores). Its upper case, NAME, begins every macro:
//   NAME_<STEM>          the index of each picture: its stem (the file name
//                        without its last extension), each run of characters
//                        other than ASCII letters and digits one underscore,
//                        none at either end, in upper case; a picture given
//                        again keeps the index of its first place
//   NAME_COUNT           how many frames there are
//   PIXFOLD_FRAMES_NAME_H  the include guard
// Two pictures with one constant, or a constant that is the count, the guard
// or the array, are refused naming the pictures, as is a stem with no letter
// or digit: a name changed to make it fit would be one nobody expects.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pixfold {

// A picture as a front end knows it. `picture` tells pictures apart (two
// equal ones are one picture given again) and names it in a refusal: a path,
// or the name the page shows. `stem` gives its constant.
struct NamedPicture {
    std::string_view picture;
    std::string_view stem;
};

// What follows the last '/' of `path`, without its last extension: "a.b" of
// "x/a.b.png". A dot that begins the file name begins no extension.
std::string_view stem_of(std::string_view path);

enum class NamingStatus { ok, not_identifier, keyword, reserved, no_letter_or_digit, clash };

struct FrameConstant {
    std::string name;
    std::size_t index = 0;
};

struct FrameNames {
    NamingStatus status = NamingStatus::ok;
    std::string refusal;  // what is wrong, when the status is not ok; one or more lines, no final line break
    std::string array;
    std::string count;                     // NAME_COUNT
    std::string guard;                     // PIXFOLD_FRAMES_NAME_H
    std::vector<FrameConstant> constants;  // each picture's, at its first place, in that order
    std::size_t frames = 0;                // every place, pictures given again included
};

// The status of an array name alone, with its refusal in `refusal`.
NamingStatus check_array_name(std::string_view array, std::string& refusal);

// The names of the array `array` of `pictures`, in their order, or the first
// refusal.
FrameNames name_frames(std::string_view array, std::span<const NamedPicture> pictures);

// The names of a packed animation held as the array `array` (pixfold/pack.hpp's
// stream): NAME_SIZE, its bytes; NAME_COUNT, its frames; the guard as above.
// Only the array's name can be refused: the pictures name nothing, since a
// frame of the stream is reached by playing it, not by an index.
struct PackedNames {
    NamingStatus status = NamingStatus::ok;
    std::string refusal;  // as FrameNames' refusal
    std::string array;
    std::string size;   // NAME_SIZE
    std::string count;  // NAME_COUNT
    std::string guard;  // PIXFOLD_FRAMES_NAME_H
};

PackedNames name_packed(std::string_view array);

}  // namespace pixfold

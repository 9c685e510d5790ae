/*
 * Turns an array's name and the file names of pictures into the identifiers that a generated C
 * header defines. The array's name is checked first, and the count, the guard and the other macros
 * are built from its upper-case form only once it is accepted. For frames, each distinct picture
 * then adds an index constant made from its stem, checked against the names already taken. A
 * refusal comes back as a status with a message in the returned names, so a caller must look at
 * the status before using the rest.
 */
#include "pixfold/c_names.hpp"

#include <algorithm>
#include <array>
#include <map>

namespace pixfold {

namespace {

// Words a C or C++ compiler takes for its own, and main, which a program
// defines: none of them can be the array's name.
constexpr auto KEYWORDS = std::to_array<std::string_view>({
    "alignas",   "alignof",      "and",        "and_eq",       "asm",          "auto",          "bitand",
    "bitor",     "bool",         "break",      "case",         "catch",        "char",          "char8_t",
    "char16_t",  "char32_t",     "class",      "co_await",     "co_return",    "co_yield",      "compl",
    "concept",   "const",        "const_cast", "consteval",    "constexpr",    "constinit",     "continue",
    "decltype",  "default",      "delete",     "do",           "double",       "dynamic_cast",  "else",
    "enum",      "explicit",     "export",     "extern",       "false",        "float",         "for",
    "friend",    "goto",         "if",         "inline",       "int",          "long",          "mutable",
    "namespace", "new",          "noexcept",   "not",          "not_eq",       "nullptr",       "operator",
    "or",        "or_eq",        "private",    "protected",    "public",       "register",      "reinterpret_cast",
    "requires",  "restrict",     "return",     "short",        "signed",       "sizeof",        "static",
    "static_assert", "static_cast", "struct",  "switch",       "template",     "this",          "thread_local",
    "throw",     "true",         "try",        "typedef",      "typeid",       "typename",      "typeof",
    "typeof_unqual", "union",    "unsigned",   "using",        "virtual",      "void",          "volatile",
    "wchar_t",   "while",        "xor",        "xor_eq",       "main"});

// Compares ASCII ranges, so the answer does not depend on the locale, and a byte of a UTF-8
// character is no letter.
bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes other than a to z pass through unchanged, so digits and underscores in an array's name
// survive.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_case(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

// The stem's words in upper case, one underscore between each two, or empty
// when it has no letter or digit.
std::string constant_words(std::string_view stem)
{
    std::string words;
    bool gap = false;
    for (const char c : stem) {
        if (!is_letter(c) && !is_digit(c)) {
            gap = true;
            continue;
        }
        // A gap is written only when a further letter or digit follows and something came before
        // it, so the result never begins or ends with an underscore or doubles one: "-my  pic-2-"
        // gives MY_PIC_2.
        if (gap && !words.empty()) {
            words += '_';
        }
        gap = false;
        words += upper(c);
    }
    return words;
}

std::string quoted(std::string_view text)
{
    std::string result = "\"";
    result += text;
    result += '"';
    return result;
}

}  // namespace

std::string_view stem_of(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is kept as part of the name, so ".bmp" stays whole, while
    // "icons/a.b.bmp" gives "a.b": only the last extension goes.
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return name;
}

NamingStatus check_array_name(std::string_view array, std::string& refusal)
{
    // The test for empty comes first because front() needs a character; the reserved-name test
    // further down relies on it too.
    const bool identifier = !array.empty() && !is_digit(array.front()) &&
                            std::all_of(array.begin(), array.end(),
                                        [](char c) { return is_letter(c) || is_digit(c) || c == '_'; });
    if (!identifier) {
        refusal = quoted(array) + " is not a C identifier; it names the array";
        return NamingStatus::not_identifier;
    }
    // The comparison is exact in case: "int" is refused, "Int" passes.
    if (std::find(KEYWORDS.begin(), KEYWORDS.end(), array) != KEYWORDS.end()) {
        refusal = quoted(array) + " is a C or C++ keyword or names main(); choose another name for the array";
        return NamingStatus::keyword;
    }
    // Every macro begins with the name in upper case and an underscore, so
    // one that ends in an underscore doubles it.
    if (array.front() == '_' || array.back() == '_' || array.find("__") != std::string_view::npos) {
        refusal = quoted(array) +
                  " would give reserved identifiers (leading, trailing or double underscores); "
                  "choose another name for the array";
        return NamingStatus::reserved;
    }
    // Empties the caller's string, so that no message from an earlier refusal is left beside an ok
    // status.
    refusal.clear();
    return NamingStatus::ok;
}

namespace {

// The names every header of `array` has, frames or a packed stream: the
// array, its count and its include guard; false, with the status and the
// refusal, where the array's name is refused.
template <class Names>
bool name_array(std::string_view array, Names& names)
{
    // On a refusal the array, count and guard are left as they were; only the status and the
    // message are set.
    names.status = check_array_name(array, names.refusal);
    if (names.status != NamingStatus::ok) {
        return false;
    }
    const std::string prefix = upper_case(array);
    names.array = array;
    names.count = prefix + "_COUNT";
    names.guard = "PIXFOLD_FRAMES_" + prefix + "_H";
    return true;
}

}  // namespace

FrameNames name_frames(std::string_view array, std::span<const NamedPicture> pictures)
{
    FrameNames names;
    if (!name_array(array, names)) {
        return names;
    }
    const std::string prefix = upper_case(array);
    // Counts every picture given, repeats included, as each has its place in the array.
    names.frames = pictures.size();

    // Every name the text defines, with what it is, to tell a clash.
    std::map<std::string, std::string, std::less<>> defined{
        {names.array, "the array"}, {names.count, "the count"}, {names.guard, "the include guard"}};
    // Its keys are views of the callers' picture names, not copies, and it lives only for this
    // call.
    std::map<std::string_view, std::size_t> first_places;
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        const NamedPicture& picture = pictures[index];
        // A picture given again adds no second constant; the first place stands. For a.bmp, b.bmp,
        // a.bmp the constants are 0 and 1, and the count is 3.
        if (!first_places.try_emplace(picture.picture, index).second) {
            continue;
        }
        const std::string words = constant_words(picture.stem);
        if (words.empty()) {
            names.status = NamingStatus::no_letter_or_digit;
            names.refusal = "the file name of\n  ";
            names.refusal += picture.picture;
            names.refusal += "\nhas no letter or digit to name its constant; rename it";
            return names;
        }
        // The prefix comes first, so a stem that begins with a digit still makes a valid
        // identifier: "2nd" under icons gives ICONS_2ND.
        std::string constant = prefix;
        constant += '_';
        constant += words;
        // Different stems can meet in one constant, as "a-b" and "a b" both give A_B, and a stem
        // "count" meets the count's own macro. try_emplace then leaves the earlier entry alone, so
        // the message can say what holds the name.
        const auto [place, added] = defined.try_emplace(constant, "the index of " + std::string(picture.picture));
        if (!added) {
            names.status = NamingStatus::clash;
            names.refusal = "rename a picture; two names would be one:\n  ";
            names.refusal += picture.picture;
            names.refusal += " would define " + constant + ", which is already " + place->second;
            return names;
        }
        // The index is the position in the full list, not among the constants, so it still points
        // at the right frame after repeats were skipped.
        names.constants.push_back({std::move(constant), index});
    }
    return names;
}

PackedNames name_packed(std::string_view array)
{
    PackedNames names;
    // The size is set only for an accepted name; otherwise the refusal is returned as it stands.
    if (name_array(array, names)) {
        names.size = upper_case(array) + "_SIZE";
    }
    return names;
}

}  // namespace pixfold

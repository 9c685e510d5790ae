/*
 * Turns the arguments into a CommandLine: a request, the preparation settings, the two operands
 * and the output's kind, or a usage error in three parts. read_command_line walks the arguments
 * once, finds each option in OPTIONS, and has apply store its value or bad_value word the refusal.
 * Settings are stored as they are met, so a later option overrides an earlier one, and the first
 * error, help or version ends the walk. The output's name is consulted last, and only when no
 * format was given.
 */
#include "options.hpp"

#include <cstddef>

namespace {

enum class Option : std::uint8_t { threshold, dither, fit, invert, rotate_180, format, help, version };

struct OptionName {
    const char* long_name;
    char short_name;  // '\0' for none
    bool takes_value;
    Option option;
};

// Both lookups and the parsing go by this table. A new entry also needs its case in apply and, if
// it takes a value, in bad_value, whose default speaks of the format.
constexpr OptionName OPTIONS[] = {
    {"threshold", 't', true, Option::threshold},
    {"dither", 'd', true, Option::dither},
    {"fit", '\0', true, Option::fit},
    {"invert", 'i', false, Option::invert},
    {"rotate-180", '\0', false, Option::rotate_180},
    {"format", '\0', true, Option::format},
    {"help", 'h', false, Option::help},
    {"version", '\0', false, Option::version},
};

// Options and their values are ASCII, whatever a native character is.
constexpr NativeChar native(char c) { return static_cast<NativeChar>(static_cast<unsigned char>(c)); }

// A text shorter than the word differs at its terminator, so it is not read past its end; the last
// test refuses a longer one, such as "fitted" for "fit".
bool equals(const NativeChar* text, const char* word)
{
    for (; *word != '\0'; ++text, ++word) {
        if (*text != native(*word)) {
            return false;
        }
    }
    return *text == native('\0');
}

// The long option that `text` (after "--", up to '=' or its end) names, or
// null; `value` points past the '=' when there is one, else is null.
const OptionName* long_option(const NativeChar* text, const NativeChar*& value)
{
    for (const OptionName& name : OPTIONS) {
        const char* word = name.long_name;
        const NativeChar* at = text;
        while (*word != '\0' && *at == native(*word)) {
            ++word;
            ++at;
        }
        // The name must match to its last letter: "--thresh" is not taken for "--threshold".
        if (*word != '\0') {
            continue;
        }
        if (*at == native('\0')) {
            value = nullptr;
            return &name;
        }
        // "--fit=fill" leaves `value` at "fill", and "--fit=" leaves it at an empty text, not
        // null, so the next argument is not taken instead. Any other character here means a longer
        // word, and the search goes on.
        if (*at == native('=')) {
            value = at + 1;
            return &name;
        }
    }
    return nullptr;
}

const OptionName* short_option(NativeChar letter)
{
    for (const OptionName& name : OPTIONS) {
        if (name.short_name != '\0' && native(name.short_name) == letter) {
            return &name;
        }
    }
    return nullptr;
}

// A decimal number from 0 to 255, digits only.
bool read_threshold(const NativeChar* text, std::uint8_t& threshold)
{
    unsigned value = 0;
    // Without this an empty text would skip the loop and pass as 0.
    if (*text == native('\0')) {
        return false;
    }
    for (; *text != native('\0'); ++text) {
        if (*text < native('0') || *text > native('9')) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(*text - native('0'));
        // Tested after each digit, so `value` is at most 255 * 10 + 9 = 2559 and cannot overflow
        // however long the text is. Leading zeros pass: "007" is 7.
        if (value > 255) {
            return false;
        }
    }
    threshold = static_cast<std::uint8_t>(value);
    return true;
}

template <typename Value>
struct Named {
    const char* name;
    Value value;
};

constexpr Named<pixfold::Dithering> DITHERINGS[] = {
    {"none", pixfold::Dithering::none},
    {"floyd-steinberg", pixfold::Dithering::floyd_steinberg},
    {"atkinson", pixfold::Dithering::atkinson},
    {"bayer", pixfold::Dithering::bayer},
};
constexpr Named<pixfold::Fit> FITS[] = {
    {"stretch", pixfold::Fit::stretch},
    {"fit", pixfold::Fit::fit},
    {"fill", pixfold::Fit::fill},
};
constexpr Named<OutputKind> FORMATS[] = {
    {"bmp", OutputKind::bitmap},
    {"lcd", OutputKind::frame},
};

// Matches the exact, lower-case name and leaves `value` as it was when none fits.
template <typename Value, std::size_t N>
bool read_name(const NativeChar* text, const Named<Value> (&names)[N], Value& value)
{
    for (const Named<Value>& named : names) {
        if (equals(text, named.name)) {
            value = named.value;
            return true;
        }
    }
    return false;
}

char lower_ascii(NativeChar c)
{
    return c >= native('A') && c <= native('Z') ? static_cast<char>(c - native('A') + 'a')
                                                 : static_cast<char>(c & 0x7F);
}

// The kind that the name's extension tells, if it tells one.
bool kind_of_name(const NativeChar* path, OutputKind& kind)
{
    const NativeChar* extension = nullptr;
    for (const NativeChar* at = path; *at != native('\0'); ++at) {
        if (*at == native('.')) {
            extension = at + 1;
        } else if (*at == native('/') || *at == native('\\')) {
            // A dot in a folder's name does not count: "out.bmp/frame" has no extension, while
            // "a.b/frame.lcd" has "lcd".
            extension = nullptr;
        }
    }
    if (extension == nullptr) {
        return false;
    }
    for (const Named<OutputKind>& format : FORMATS) {
        const char* word = format.name;
        const NativeChar* at = extension;
        while (*word != '\0' && lower_ascii(*at) == *word) {
            ++word;
            ++at;
        }
        // Both must end together, so neither "bm" nor "bmpx" passes for "bmp"; "BMP" does, as the
        // letters are compared in lower case.
        if (*word == '\0' && *at == native('\0')) {
            kind = format.value;
            return true;
        }
    }
    return false;
}

// Starts from a fresh line, so the settings read before the error are dropped.
CommandLine refused(const char* before, const NativeChar* argument, const char* after)
{
    CommandLine line;
    line.request = Request::usage_error;
    line.error = {before, argument, after};
    return line;
}

// Sets what the option asks for; false when its value is not one it takes.
bool apply(Option option, const NativeChar* value, CommandLine& line, bool& format_given)
{
    pixfold::ToneOptions& tone = line.preparation.tone;
    switch (option) {
    case Option::threshold: return read_threshold(value, tone.threshold);
    case Option::dither: return read_name(value, DITHERINGS, tone.dithering);
    case Option::fit: return read_name(value, FITS, line.preparation.fit);
    case Option::format: format_given = true; return read_name(value, FORMATS, line.output_kind);
    // The options from here on take no value; `value` is null for them and is not looked at.
    case Option::invert: tone.invert = true; return true;
    case Option::rotate_180: tone.rotate_180 = true; return true;
    case Option::help: line.request = Request::help; return true;
    case Option::version: line.request = Request::version; return true;
    }
    return false;
}

// The complaint about a value `option` does not take.
CommandLine bad_value(Option option, const NativeChar* value)
{
    // Only options with a value get here, since apply returns true for the others; the default is
    // therefore the format.
    switch (option) {
    case Option::threshold: return refused("invalid threshold '", value, "': give a whole number from 0 to 255");
    case Option::dither:
        return refused("invalid dithering '", value, "': give none, floyd-steinberg, atkinson or bayer");
    case Option::fit: return refused("invalid fit '", value, "': give stretch, fit or fill");
    default: return refused("invalid format '", value, "': give bmp or lcd");
    }
}

}  // namespace

CommandLine read_command_line(int argc, const NativeChar* const argv[])
{
    CommandLine line;
    bool format_given = false;
    const NativeChar* operands[3] = {};
    int operand_count = 0;
    bool options_ended = false;

    // Applies one option; its value is `attached` or else the next argument.
    auto take = [&](const OptionName& name, const NativeChar* attached, const NativeChar* given, int& index) -> bool {
        const NativeChar* value = attached;
        if (name.takes_value && value == nullptr) {
            if (index + 1 >= argc) {
                line = refused("option '", given, "' needs a value");
                return false;
            }
            // Moves the caller's index too, so the loop does not read the value again as an
            // argument. It is taken even if it begins with '-': "-t --invert" is refused as the
            // invalid threshold '--invert'.
            value = argv[++index];
        }
        if (!apply(name.option, value, line, format_given)) {
            line = bad_value(name.option, value);
            return false;
        }
        return true;
    };

    for (int index = 1; index < argc; ++index) {
        const NativeChar* argument = argv[index];
        // A lone "-" is an operand, and so is everything after "--". An empty argument fails the
        // first comparison, so argument[1] is not read past its end.
        const bool is_option = !options_ended && argument[0] == native('-') && argument[1] != native('\0');
        if (!is_option) {
            if (operand_count == 2) {
                return refused("extra operand '", argument, "'");
            }
            operands[operand_count++] = argument;
            continue;
        }
        if (argument[1] == native('-')) {
            if (argument[2] == native('\0')) {
                options_ended = true;
                continue;
            }
            const NativeChar* value = nullptr;
            const OptionName* name = long_option(argument + 2, value);
            if (name == nullptr) {
                return refused("unknown option '", argument, "'");
            }
            // Refuses "--invert=1", whose value would otherwise be dropped without a word.
            if (!name->takes_value && value != nullptr) {
                return refused("option '", argument, "' takes no value");
            }
            if (!take(*name, value, argument, index)) {
                return line;
            }
        } else {
            // Letters may share one '-': in "-it90", i inverts and t takes the rest, "90", as its
            // value. In "-ti" the i is the value of t, and is refused as a threshold.
            for (const NativeChar* letter = argument + 1; *letter != native('\0'); ++letter) {
                const OptionName* name = short_option(*letter);
                if (name == nullptr) {
                    return refused("unknown option '", argument, "'");
                }
                const NativeChar* rest = letter[1] != native('\0') ? letter + 1 : nullptr;
                if (!take(*name, name->takes_value ? rest : nullptr, argument, index)) {
                    return line;
                }
                // The rest of the argument was the value, or help or version was asked for; either
                // way no more letters are to be read.
                if (name->takes_value || line.request != Request::prepare) {
                    break;
                }
            }
        }
        // Returns before the operands are counted, so "--help" alone is not refused for a missing
        // picture.
        if (line.request != Request::prepare) {
            return line;
        }
    }

    if (operand_count == 0) {
        return refused("missing the picture and the output", nullptr, "");
    }
    if (operand_count == 1) {
        return refused("missing the output after '", operands[0], "'");
    }
    line.picture = operands[0];
    line.output = operands[1];
    // A given format wins over the name, so an output with any extension, or none, is then
    // accepted.
    if (!format_given && !kind_of_name(line.output, line.output_kind)) {
        return refused("", line.output,
                       ": cannot tell the output's kind from its name: end it in .bmp or .lcd, or give --format");
    }
    return line;
}

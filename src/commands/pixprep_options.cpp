#include "pixprep_options.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "pixfold/setting_names.hpp"

namespace pixfold {

namespace {

enum class Option : std::uint8_t { threshold, dither, fit, invert, rotate_180, format, help, version };

struct OptionName {
    const char* long_name;
    char short_name;  // '\0' for none
    bool takes_value;
    Option option;
};

constexpr std::array OPTIONS{
    OptionName{"threshold", 't', true, Option::threshold},
    OptionName{"dither", 'd', true, Option::dither},
    OptionName{"fit", '\0', true, Option::fit},
    OptionName{"invert", 'i', false, Option::invert},
    OptionName{"rotate-180", '\0', false, Option::rotate_180},
    OptionName{"format", '\0', true, Option::format},
    OptionName{"help", 'h', false, Option::help},
    OptionName{"version", '\0', false, Option::version},
};

// Options and their values are ASCII, whatever a native character is.
constexpr NativeChar native(char c) { return static_cast<NativeChar>(static_cast<unsigned char>(c)); }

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
const OptionName* long_option_named(const NativeChar* text, const NativeChar*& value)
{
    for (const OptionName& name : OPTIONS) {
        const char* word = name.long_name;
        const NativeChar* at = text;
        while (*word != '\0' && *at == native(*word)) {
            ++word;
            ++at;
        }
        if (*word != '\0') {
            continue;
        }
        if (*at == native('\0')) {
            value = nullptr;
            return &name;
        }
        if (*at == native('=')) {
            value = at + 1;
            return &name;
        }
    }
    return nullptr;
}

const OptionName* short_option(NativeChar letter)
{
    const auto* name = std::find_if(OPTIONS.begin(), OPTIONS.end(), [letter](const OptionName& option) {
        return option.short_name != '\0' && native(option.short_name) == letter;
    });
    return name != OPTIONS.end() ? name : nullptr;
}

// A decimal number from 0 to 255, digits only.
bool read_threshold(const NativeChar* text, std::uint8_t& threshold)
{
    unsigned value = 0;
    if (text == nullptr || *text == native('\0')) {
        return false;
    }
    for (; *text != native('\0'); ++text) {
        if (*text < native('0') || *text > native('9')) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(*text - native('0'));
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

constexpr std::array FORMATS{
    Named<OutputKind>{"bmp", OutputKind::bitmap},
    Named<OutputKind>{"lcd", OutputKind::frame},
    Named<OutputKind>{"c", OutputKind::c_header},
};

// The extensions that tell an output's kind.
constexpr std::array EXTENSIONS{
    Named<OutputKind>{"bmp", OutputKind::bitmap},
    Named<OutputKind>{"lcd", OutputKind::frame},
    Named<OutputKind>{"h", OutputKind::c_header},
};

// A setting of the preparation, by its index among `names`.
template <typename Setting, std::size_t N>
bool read_setting(const NativeChar* text, const std::array<const char*, N>& names, Setting& setting)
{
    if (text == nullptr) {
        return false;
    }
    const auto* named = std::find_if(names.begin(), names.end(), [text](const char* name) { return equals(text, name); });
    if (named == names.end()) {
        return false;
    }
    setting = static_cast<Setting>(named - names.begin());
    return true;
}

template <typename Value, std::size_t N>
bool read_name(const NativeChar* text, const std::array<Named<Value>, N>& names, Value& value)
{
    if (text == nullptr) {
        return false;
    }
    const auto* named =
        std::find_if(names.begin(), names.end(), [text](const Named<Value>& name) { return equals(text, name.name); });
    if (named == names.end()) {
        return false;
    }
    value = named->value;
    return true;
}

// Whether `c` is `wanted`, an ASCII character, or the upper case of it where
// `wanted` is a lower-case letter. Only ASCII letters fold: a character
// outside ASCII (a byte of a name in any encoding, or a UTF-16 unit) is never
// taken for one, whatever its low bits.
bool same_ignoring_ascii_case(NativeChar c, char wanted)
{
    const bool letter = wanted >= 'a' && wanted <= 'z';
    return c == native(wanted) || (letter && c == native(static_cast<char>(wanted - 'a' + 'A')));
}

// The kind that the name's extension tells, if it tells one.
bool kind_of_name(const NativeChar* path, OutputKind& kind)
{
    const NativeChar* extension = nullptr;
    for (const NativeChar* at = path; *at != native('\0'); ++at) {
        if (*at == native('.')) {
            extension = at + 1;
        } else if (*at == native('/') || *at == native('\\')) {
            extension = nullptr;
        }
    }
    if (extension == nullptr) {
        return false;
    }
    for (const Named<OutputKind>& format : EXTENSIONS) {
        const char* word = format.name;
        const NativeChar* at = extension;
        while (*word != '\0' && same_ignoring_ascii_case(*at, *word)) {
            ++word;
            ++at;
        }
        if (*word == '\0' && *at == native('\0')) {
            kind = format.value;
            return true;
        }
    }
    return false;
}

// Sets what the option asks for; false when its value is not one it takes.
bool apply(Option option, const NativeChar* value, CommandLine& line, bool& format_given)
{
    pixfold::ToneOptions& tone = line.preparation.tone;
    switch (option) {
    case Option::threshold: return read_threshold(value, tone.threshold);
    case Option::dither: return read_setting(value, pixfold::DITHERING_NAMES, tone.dithering);
    case Option::fit: return read_setting(value, pixfold::FIT_NAMES, line.preparation.fit);
    case Option::format: format_given = true; return read_name(value, FORMATS, line.output_kind);
    case Option::invert: tone.invert = true; return true;
    case Option::rotate_180: tone.rotate_180 = true; return true;
    case Option::help: line.request = Request::help; return true;
    case Option::version: line.request = Request::version; return true;
    }
    return false;
}

// The command line refused for a value `option` does not take.
CommandLine bad_value(Option option, const NativeChar* value)
{
    CommandLine line;
    line.request = Request::usage_error;
    switch (option) {
    case Option::threshold: line.error = {"invalid threshold '", value, "': give a whole number from 0 to 255"}; break;
    case Option::dither:
        line.error = {"invalid dithering '", value, "': give none, floyd-steinberg, atkinson or bayer"};
        break;
    case Option::fit: line.error = {"invalid fit '", value, "': give stretch, fit or fill"}; break;
    default: line.error = {"invalid format '", value, "': give bmp, lcd or c"};
    }
    return line;
}

// One pass over the arguments, GNU getopt_long's way without its
// permutation state: options anywhere, "--" ending them.
class Reader {
public:
    explicit Reader(std::span<const NativeChar* const> arguments) : arguments_(arguments) {}

    CommandLine read()
    {
        for (next_ = 0; next_ < arguments_.size() && line_.request == Request::prepare;) {
            const NativeChar* argument = arguments_[next_++];
            const bool is_option = !options_ended_ && argument[0] == native('-') && argument[1] != native('\0');
            if (!is_option) {
                operand(argument);
            } else if (argument[1] != native('-')) {
                short_options(argument);
            } else if (argument[2] == native('\0')) {
                options_ended_ = true;
            } else {
                long_option(argument);
            }
        }
        if (line_.request == Request::prepare) {
            check_operands();
        }
        return line_;
    }

private:
    void refuse(const char* before, const NativeChar* argument, const char* after)
    {
        line_.request = Request::usage_error;
        line_.error = {before, argument, after};
    }

    void operand(const NativeChar* argument)
    {
        if (operand_count_ == operands_.size()) {
            refuse("extra operand '", argument, "'");
            return;
        }
        operands_.at(operand_count_++) = argument;
    }

    // Applies one option; its value is `attached` or else the next argument.
    void take(const OptionName& name, const NativeChar* attached, const NativeChar* given)
    {
        const NativeChar* value = attached;
        if (name.takes_value && value == nullptr) {
            if (next_ == arguments_.size()) {
                refuse("option '", given, "' needs a value");
                return;
            }
            value = arguments_[next_++];
        }
        if (!apply(name.option, value, line_, format_given_)) {
            line_ = bad_value(name.option, value);
        }
    }

    void long_option(const NativeChar* argument)
    {
        const NativeChar* value = nullptr;
        const OptionName* name = long_option_named(argument + 2, value);
        if (name == nullptr) {
            refuse("unknown option '", argument, "'");
        } else if (!name->takes_value && value != nullptr) {
            refuse("option '", argument, "' takes no value");
        } else {
            take(*name, value, argument);
        }
    }

    // Flags bundled, the last letter perhaps one that takes a value, attached
    // or as the next argument.
    void short_options(const NativeChar* argument)
    {
        for (const NativeChar* letter = argument + 1; *letter != native('\0'); ++letter) {
            const OptionName* name = short_option(*letter);
            if (name == nullptr) {
                refuse("unknown option '", argument, "'");
                return;
            }
            const NativeChar* rest = letter[1] != native('\0') ? letter + 1 : nullptr;
            take(*name, name->takes_value ? rest : nullptr, argument);
            if (name->takes_value || line_.request != Request::prepare) {
                return;
            }
        }
    }

    void check_operands()
    {
        if (operand_count_ == 0) {
            refuse("missing the picture and the output", nullptr, "");
            return;
        }
        if (operand_count_ == 1) {
            refuse("missing the output after '", operands_[0], "'");
            return;
        }
        line_.picture = operands_[0];
        line_.output = operands_[1];
        if (!format_given_ && !kind_of_name(line_.output, line_.output_kind)) {
            refuse("", line_.output,
                   ": cannot tell the output's kind from its name: end it in .bmp, .lcd or .h, or give --format");
        }
    }

    std::span<const NativeChar* const> arguments_;
    std::size_t next_ = 0;
    CommandLine line_;
    bool format_given_ = false;
    bool options_ended_ = false;
    std::array<const NativeChar*, 2> operands_{};
    std::size_t operand_count_ = 0;
};

}  // namespace

CommandLine read_command_line(std::span<const NativeChar* const> arguments) { return Reader(arguments).read(); }

}  // namespace pixfold

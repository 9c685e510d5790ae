#include "pixprep_options.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "command_messages.hpp"
#include "pixfold/anchor_names.hpp"
#include "delay_option.hpp"
#include "pixfold/settings.hpp"

namespace pixfold {

namespace {

using pixfold::SETTING_COUNT;
using pixfold::SETTINGS;

// A setting of the preparation, by its place in the table, or one of
// pixprep's own options.
enum class Action : std::uint8_t { setting, anchor, format, delay, help, version };

struct OptionName {
    const char* long_name;
    char short_name;  // '\0' for none
    bool takes_value;
    Action action;
    std::size_t setting = 0;  // for Action::setting
};

// The settings' options, in the table's order, then pixprep's own.
constexpr std::array<OptionName, SETTING_COUNT + 5> options_of()
{
    std::array<OptionName, SETTING_COUNT + 5> options{};
    for (std::size_t index = 0; index < SETTING_COUNT; ++index) {
        const pixfold::Setting& setting = SETTINGS.at(index);
        options.at(index) = {setting.name, setting.letter[0], setting.kind != pixfold::SettingKind::flag,
                             Action::setting, index};
    }
    options.at(SETTING_COUNT) = {"anchor", '\0', true, Action::anchor};
    options.at(SETTING_COUNT + 1) = {"format", '\0', true, Action::format};
    options.at(SETTING_COUNT + 2) = {"delay", '\0', true, Action::delay};
    options.at(SETTING_COUNT + 3) = {"help", 'h', false, Action::help};
    options.at(SETTING_COUNT + 4) = {"version", '\0', false, Action::version};
    return options;
}

constexpr std::array OPTIONS = options_of();

// The complaint about a value a setting does not take, as static texts:
//   invalid <label in lower case> '<value>': give <what it takes>
template <std::size_t index>
struct Refusal {
    static constexpr const char* INVALID = "invalid ";
    static constexpr const char* GIVE = "': give ";

    static constexpr std::size_t before_length()
    {
        using pixfold::setting_table::put;
        return put(" '", {}, put(SETTINGS[index].label, {}, put(INVALID, {}, 0)));
    }
    static constexpr std::size_t after_length()
    {
        using pixfold::setting_table::put;
        return put(pixfold::SETTING_TAKES[index], {}, put(GIVE, {}, 0));
    }

    [[nodiscard]] constexpr const char* before() const { return before_.data(); }
    [[nodiscard]] constexpr const char* after() const { return after_.data(); }

    constexpr Refusal()
    {
        using pixfold::setting_table::put;
        const std::size_t label_at = put(INVALID, before_, 0);
        const std::size_t label_end = put(SETTINGS[index].label, before_, label_at);
        put(" '", before_, label_end);
        for (std::size_t at = label_at; at < label_end; ++at) {
            if (before_.at(at) >= 'A' && before_.at(at) <= 'Z') {
                before_.at(at) = static_cast<char>(before_.at(at) - 'A' + 'a');
            }
        }
        put(pixfold::SETTING_TAKES[index], after_, put(GIVE, after_, 0));
    }

private:
    std::array<char, before_length() + 1> before_{};
    std::array<char, after_length() + 1> after_{};
};

template <std::size_t index>
inline constexpr Refusal<index> REFUSAL{};

template <std::size_t... settings>
constexpr std::array<std::pair<const char*, const char*>, sizeof...(settings)> refusals(std::index_sequence<settings...> /*indices*/)
{
    return {std::pair{REFUSAL<settings>.before(), REFUSAL<settings>.after()}...};
}

constexpr std::array REFUSALS = refusals(std::make_index_sequence<SETTING_COUNT>{});

// What follows a value --anchor does not take: "': give center, top, ...".
constexpr std::size_t write_anchor_refusal(std::span<char> out)
{
    return pixfold::put_anchor_names(out, pixfold::setting_table::put("': give ", out, 0));
}

class AnchorRefusal {
public:
    constexpr AnchorRefusal() { write_anchor_refusal(text_); }
    [[nodiscard]] constexpr const char* text() const { return text_.data(); }

private:
    std::array<char, write_anchor_refusal({}) + 1> text_{};
};

constexpr AnchorRefusal ANCHOR_REFUSAL{};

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

template <typename Value>
struct Named {
    const char* name;
    Value value;
};

constexpr std::array FORMATS{
    Named<OutputKind>{"bmp", OutputKind::bitmap},
    Named<OutputKind>{"lcd", OutputKind::frame},
    Named<OutputKind>{"c", OutputKind::c_header},
    Named<OutputKind>{"pxa", OutputKind::packed},
};

// The extensions that tell an output's kind.
constexpr std::array EXTENSIONS{
    Named<OutputKind>{"bmp", OutputKind::bitmap},
    Named<OutputKind>{"lcd", OutputKind::frame},
    Named<OutputKind>{"h", OutputKind::c_header},
    Named<OutputKind>{"pxa", OutputKind::packed},
};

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
bool apply(const OptionName& option, const NativeChar* value, CommandLine& line, bool& format_given,
           bool& delay_given)
{
    switch (option.action) {
    case Action::setting: {
        const pixfold::Setting& setting = SETTINGS.at(option.setting);
        unsigned number = 1;  // a flag, given, is on
        if (setting.kind != pixfold::SettingKind::flag && !pixfold::read_setting(setting, value, number)) {
            return false;
        }
        pixfold::set_setting(line.preparation, static_cast<pixfold::SettingId>(option.setting), number);
        return true;
    }
    case Action::anchor: {
        const pixfold::AnchorName* place = pixfold::anchor_named(value);
        if (place == nullptr) {
            return false;
        }
        line.preparation.anchor_x = place->x;
        line.preparation.anchor_y = place->y;
        return true;
    }
    case Action::format: format_given = true; return read_name(value, FORMATS, line.output_kind);
    case Action::delay: delay_given = true; return read_delay(value, line.delay_ms);
    case Action::help: line.request = Request::help; return true;
    case Action::version: line.request = Request::version; return true;
    }
    return false;
}

// The command line refused for a value `option` does not take.
CommandLine bad_value(const OptionName& option, const NativeChar* value)
{
    CommandLine line;
    line.request = Request::usage_error;
    if (option.action == Action::setting) {
        const auto& [before, after] = REFUSALS.at(option.setting);
        line.error = {before, value, after};
    } else if (option.action == Action::anchor) {
        line.error = {"invalid anchor '", value, ANCHOR_REFUSAL.text()};
    } else if (option.action == Action::delay) {
        line.error = {INVALID_DELAY_BEFORE, value, INVALID_DELAY_AFTER};
    } else {
        line.error = {"invalid format '", value, "': give bmp, lcd, c or pxa"};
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
        operands_.push_back(argument);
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
        if (!apply(name, value, line_, format_given_, delay_given_)) {
            line_ = bad_value(name, value);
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

    // The last operand is the output, the ones before it the pictures; only
    // a packed animation takes more than one, so for any other output, or one
    // of no kind, the third operand is the extra one.
    void check_operands()
    {
        if (operands_.empty()) {
            refuse("missing the picture and the output", {}, "");
            return;
        }
        if (operands_.size() == 1) {
            refuse("missing the output after '", operands_[0], "'");
            return;
        }
        line_.output = operands_.back();
        const bool kind_known = format_given_ || kind_of_name(line_.output, line_.output_kind);
        if (operands_.size() > 2 && (!kind_known || line_.output_kind != OutputKind::packed)) {
            refuse("extra operand '", operands_[2], "'");
            return;
        }
        if (!kind_known) {
            refuse("", line_.output,
                   ": cannot tell the output's kind from its name: end it in .bmp, .lcd, .h or .pxa, or give "
                   "--format");
            return;
        }
        if (delay_given_ && line_.output_kind != OutputKind::packed) {
            refuse("--delay is for a packed animation: end the output in .pxa", {}, "");
            return;
        }
        operands_.pop_back();
        line_.picture = operands_.front();
        line_.pictures = std::move(operands_);
    }

    std::span<const NativeChar* const> arguments_;
    std::size_t next_ = 0;
    CommandLine line_;
    bool format_given_ = false;
    bool delay_given_ = false;
    bool options_ended_ = false;
    std::vector<const NativeChar*> operands_;
};

}  // namespace

CommandLine read_command_line(std::span<const NativeChar* const> arguments) { return Reader(arguments).read(); }

}  // namespace pixfold

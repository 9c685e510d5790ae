// The picture preparation's settings as every front end offers them: their
// names, kinds, values, defaults and help, read from pixfold/settings.def,
// and the one reading of a setting's value from text. No index/O and no heap.
//
// A front end lists SETTINGS in order, names each setting and value as the
// table does (settings.def says how each front end spells them), reads a
// value with read_setting and applies it with set_setting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

#include "pixfold/prepare.hpp"

namespace pixfold {

enum class SettingKind : std::uint8_t {
    number,  // a whole number from `minimum` to `maximum`
    choice,  // one of `values`, by its index, which is its enumerator's value
    flag,    // 0 off, 1 on
};

// One of the named values of a choice.
struct SettingValue {
    const char* name;   // as the commands and pixfold_add_frames() spell it
    const char* label;  // as the page shows it
    const char* note;   // what it does, for pixprep's help, or ""
};

// The settings, by their place in the table.
enum class SettingId : std::uint8_t {
// NOLINTBEGIN(cppcoreguidelines-macro-usage): the table is one list for C++ and CMake
#define PIXFOLD_NUMBER(id, ...) id,
#define PIXFOLD_CHOICE(id, ...) id,
#define PIXFOLD_VALUE(...)
#define PIXFOLD_FLAG(id, ...) id,
#include "pixfold/settings.def"
#undef PIXFOLD_NUMBER
#undef PIXFOLD_CHOICE
#undef PIXFOLD_VALUE
#undef PIXFOLD_FLAG
    // NOLINTEND(cppcoreguidelines-macro-usage)
};

namespace setting_table {

// Called where the table lists a choice's values out of its enumeration's
// order; not constexpr, so the table then does not compile.
void values_out_of_order();

// How many values the table gives Enum.
template <typename Enum>
consteval std::size_t value_count()
{
    std::size_t count = 0;
    // NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define PIXFOLD_NUMBER(...)
#define PIXFOLD_CHOICE(...)
#define PIXFOLD_VALUE(type, ...) count += std::is_same_v<Enum, type> ? 1 : 0;
#define PIXFOLD_FLAG(...)
#include "pixfold/settings.def"
#undef PIXFOLD_NUMBER
#undef PIXFOLD_CHOICE
#undef PIXFOLD_VALUE
#undef PIXFOLD_FLAG
    // NOLINTEND(cppcoreguidelines-macro-usage)
    return count;
}

// Puts a value of the table in `values` when it is one of Enum's, checked
// to stand at its enumerator's place; a value of another choice is passed
// over. One call a value keeps values_of free of branches however long the
// table grows.
template <typename Enum, typename Type, std::size_t count>
consteval void take_value(std::array<SettingValue, count>& values, std::size_t& next, Type enumerator,
                          const SettingValue& value)
{
    if constexpr (std::is_same_v<Enum, Type>) {
        if (static_cast<std::size_t>(enumerator) != next) {
            values_out_of_order();
        }
        values.at(next++) = value;
    }
}

// Enum's values, each checked to stand at its enumerator's place.
template <typename Enum>
consteval std::array<SettingValue, value_count<Enum>()> values_of()
{
    std::array<SettingValue, value_count<Enum>()> values{};
    std::size_t next = 0;
    // NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define PIXFOLD_NUMBER(...)
#define PIXFOLD_CHOICE(...)
#define PIXFOLD_VALUE(type, enumerator, name, label, note) \
    take_value<Enum>(values, next, type::enumerator, SettingValue{name, label, note});
#define PIXFOLD_FLAG(...)
#include "pixfold/settings.def"
#undef PIXFOLD_NUMBER
#undef PIXFOLD_CHOICE
#undef PIXFOLD_VALUE
#undef PIXFOLD_FLAG
    // NOLINTEND(cppcoreguidelines-macro-usage)
    return values;
}

template <typename Enum>
inline constexpr std::array<SettingValue, value_count<Enum>()> VALUES = values_of<Enum>();

}  // namespace setting_table

// A setting, as the table gives it.
struct Setting {
    const char* name;    // pixprep's long option; the other front ends' names follow from it
    const char* letter;  // pixprep's short option, or ""
    const char* word;    // what stands for the value in pixprep's help, or "" for a flag
    const char* label;   // as the page shows it; in lower case, as complaints name it
    const char* help;    // for a number or a flag, its line in pixprep's help; else ""
    SettingKind kind;
    unsigned minimum;         // 0 for a choice or a flag
    unsigned maximum;         // the last value's index for a choice, 1 for a flag
    unsigned default_value;   // the first value for a choice, off for a flag
    std::span<const SettingValue> values;  // a choice's, in order; else empty
};

inline constexpr std::array SETTINGS{
// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define PIXFOLD_NUMBER(id, name, letter, word, label, help, minimum, maximum, default_value) \
    Setting{name, letter, word, label, help, SettingKind::number, minimum, maximum, default_value, {}},
#define PIXFOLD_CHOICE(id, type, name, letter, word, label)                                                  \
    Setting{name, letter, word, label, "", SettingKind::choice, 0, setting_table::VALUES<type>.size() - 1, 0, \
            setting_table::VALUES<type>},
#define PIXFOLD_VALUE(...)
#define PIXFOLD_FLAG(id, name, letter, label, help) Setting{name, letter, "", label, help, SettingKind::flag, 0, 1, 0, {}},
#include "pixfold/settings.def"
#undef PIXFOLD_NUMBER
#undef PIXFOLD_CHOICE
#undef PIXFOLD_VALUE
#undef PIXFOLD_FLAG
    // NOLINTEND(cppcoreguidelines-macro-usage)
};

inline constexpr std::size_t SETTING_COUNT = SETTINGS.size();

// The table's entry for a setting.
constexpr const Setting& setting_entry(SettingId id) { return SETTINGS.at(static_cast<std::size_t>(id)); }

namespace setting_table {

// Writes `text` at out[at...] and returns where it ends; with an empty
// `out` only counts. (A size, not a null pointer, says which: GCC's
// sanitizers make a pointer's comparison with null no constant expression.)
constexpr std::size_t put(const char* text, std::span<char> out, std::size_t at)
{
    for (; *text != '\0'; ++text, ++at) {
        if (!out.empty()) {
            out[at] = *text;
        }
    }
    return at;
}

constexpr std::size_t put(unsigned number, std::span<char> out, std::size_t at)
{
    std::array<char, 10> digits{};
    std::size_t count = 0;
    do {
        digits.at(count++) = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count != 0) {
        --count;
        if (!out.empty()) {
            out[at] = digits.at(count);
        }
        ++at;
    }
    return at;
}

// What the setting takes, as a complaint says it, and its length.
constexpr std::size_t write_takes(const Setting& setting, std::span<char> out)
{
    std::size_t at = 0;
    if (setting.kind != SettingKind::choice) {
        at = put("a whole number from ", out, at);
        at = put(setting.minimum, out, at);
        at = put(" to ", out, at);
        return put(setting.maximum, out, at);
    }
    for (std::size_t index = 0; index < setting.values.size(); ++index) {
        if (index != 0) {
            at = put(index + 1 == setting.values.size() ? " or " : ", ", out, at);
        }
        at = put(setting.values[index].name, out, at);
    }
    return at;
}

template <std::size_t index>
class TakesText {
public:
    constexpr TakesText() { write_takes(SETTINGS[index], text_); }
    [[nodiscard]] constexpr const char* text() const { return text_.data(); }

private:
    std::array<char, write_takes(SETTINGS[index], {}) + 1> text_{};
};

template <std::size_t index>
inline constexpr TakesText<index> TAKES{};

template <std::size_t... settings>
constexpr std::array<const char*, sizeof...(settings)> takes_texts(std::index_sequence<settings...> /*indices*/)
{
    return {TAKES<settings>.text()...};
}

}  // namespace setting_table

// What each setting takes, as a complaint says it: "a whole number from 0 to
// 255" for a number (or a flag, 0 to 1), "stretch, fit or fill" for a choice.
inline constexpr std::array<const char*, SETTING_COUNT> SETTING_TAKES =
    setting_table::takes_texts(std::make_index_sequence<SETTING_COUNT>{});

// The value of a setting in `options`, and `options` with one changed; a
// value is as read_setting gives it, within the setting's bounds.
constexpr unsigned setting_of(const PrepareOptions& options, SettingId id)
{
    switch (id) {
    case SettingId::threshold: return options.tone.threshold;
    case SettingId::dither: return static_cast<unsigned>(options.tone.dithering);
    case SettingId::fit: return static_cast<unsigned>(options.fit);
    case SettingId::anchor_x: return options.anchor_x;
    case SettingId::anchor_y: return options.anchor_y;
    case SettingId::background: return static_cast<unsigned>(options.paper);
    case SettingId::invert: return options.tone.invert ? 1 : 0;
    case SettingId::rotate: return static_cast<unsigned>(options.tone.rotation);
    case SettingId::rotate_180: return options.tone.rotate_180 ? 1 : 0;
    case SettingId::mirror: return options.tone.mirror ? 1 : 0;
    case SettingId::flip: return options.tone.flip ? 1 : 0;
    }
    return 0;
}

constexpr void set_setting(PrepareOptions& options, SettingId id, unsigned value)
{
    switch (id) {
    case SettingId::threshold: options.tone.threshold = static_cast<std::uint8_t>(value); break;
    case SettingId::dither: options.tone.dithering = static_cast<Dithering>(value); break;
    case SettingId::fit: options.fit = static_cast<Fit>(value); break;
    case SettingId::anchor_x: options.anchor_x = static_cast<std::uint8_t>(value); break;
    case SettingId::anchor_y: options.anchor_y = static_cast<std::uint8_t>(value); break;
    case SettingId::background: options.paper = static_cast<Paper>(value); break;
    case SettingId::invert: options.tone.invert = value != 0; break;
    case SettingId::rotate: options.tone.rotation = static_cast<Rotation>(value); break;
    case SettingId::rotate_180: options.tone.rotate_180 = value != 0; break;
    case SettingId::mirror: options.tone.mirror = value != 0; break;
    case SettingId::flip: options.tone.flip = value != 0; break;
    }
}

namespace setting_table {

// The options' own defaults are the table's, every value fits its field,
// and a number's maximum leaves read_setting room to read one more digit.
consteval bool agrees_with_options()
{
    const PrepareOptions options;
    for (std::size_t index = 0; index < SETTING_COUNT; ++index) {
        const Setting& entry = SETTINGS.at(index);
        if (entry.maximum > (std::numeric_limits<unsigned>::max() - 9) / 10 || entry.minimum > entry.maximum) {
            return false;
        }
        PrepareOptions changed;
        set_setting(changed, static_cast<SettingId>(index), entry.maximum);
        if (setting_of(options, static_cast<SettingId>(index)) != entry.default_value ||
            setting_of(changed, static_cast<SettingId>(index)) != entry.maximum) {
            return false;
        }
    }
    return true;
}

static_assert(agrees_with_options(), "PrepareOptions and the table disagree");

}  // namespace setting_table

// The value that `text`, up to its terminating 0, gives `setting`, or false:
// a number is decimal digits only, leading zeros allowed; a choice is one of
// its values' names, exactly; a flag is a number from 0 to 1. Characters of any width:
// those outside ASCII are never taken for one of its letters.
template <typename Char>
constexpr bool read_setting(const Setting& setting, const Char* text, unsigned& value)
{
    if (text == nullptr) {
        return false;
    }
    const auto ascii = [](char c) { return static_cast<Char>(static_cast<unsigned char>(c)); };
    if (setting.kind != SettingKind::choice) {
        if (*text == ascii('\0')) {
            return false;
        }
        unsigned number = 0;
        for (; *text != ascii('\0'); ++text) {
            if (*text < ascii('0') || *text > ascii('9')) {
                return false;
            }
            number = number * 10 + static_cast<unsigned>(*text - ascii('0'));
            if (number > setting.maximum) {
                return false;
            }
        }
        if (number < setting.minimum) {
            return false;
        }
        value = number;
        return true;
    }
    for (std::size_t index = 0; index < setting.values.size(); ++index) {
        const char* name = setting.values[index].name;
        const Char* at = text;
        while (*name != '\0' && *at == ascii(*name)) {
            ++name;
            ++at;
        }
        if (*name == '\0' && *at == ascii('\0')) {
            value = static_cast<unsigned>(index);
            return true;
        }
    }
    return false;
}

}  // namespace pixfold

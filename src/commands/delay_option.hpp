// --delay, as pixpack and pixprep read it: how long each frame of a packed
// animation stays shown, within the core's bounds (pixfold/pack.hpp).
#pragma once

#include <cstdint>

#include "command_messages.hpp"
#include "pixfold/pack.hpp"

namespace pixfold {

// The refusal of a delay, around the value as given.
inline constexpr const char* INVALID_DELAY_BEFORE = "invalid delay '";
inline constexpr const char* INVALID_DELAY_AFTER = "': give 0 to 65535 milliseconds";
static_assert(MAX_DELAY_MS == 65535, "the refusal states the bound");

// A delay of 0 to MAX_DELAY_MS in decimal digits, or false (for no text
// too), `delay` then unchanged.
constexpr bool read_delay(const NativeChar* text, std::uint16_t& delay)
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
        if (value > MAX_DELAY_MS) {
            return false;
        }
    }
    delay = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace pixfold

// The anchor's places by name, as CSS's object-position names them: a
// shorthand for both of the anchor's percentages (PrepareOptions::anchor_x
// and anchor_y), which pixprep takes as --anchor. No I/O and no heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pixfold/settings.hpp"

namespace pixfold {

struct AnchorName {
    const char* name;
    std::uint8_t x;  // percent, as anchor_x
    std::uint8_t y;  // percent, as anchor_y
};

inline constexpr std::array<AnchorName, 9> ANCHOR_NAMES{{
    {"center", 50, 50},
    {"top", 50, 0},
    {"bottom", 50, 100},
    {"left", 0, 50},
    {"right", 100, 50},
    {"top-left", 0, 0},
    {"top-right", 100, 0},
    {"bottom-left", 0, 100},
    {"bottom-right", 100, 100},
}};

// The place `text`, up to its terminating 0, names exactly, or null.
// Characters of any width: those outside ASCII never match.
template <typename Char>
constexpr const AnchorName* anchor_named(const Char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    for (const AnchorName& place : ANCHOR_NAMES) {
        const char* name = place.name;
        const Char* at = text;
        while (*name != '\0' && *at == static_cast<Char>(static_cast<unsigned char>(*name))) {
            ++name;
            ++at;
        }
        if (*name == '\0' && *at == Char{}) {
            return &place;
        }
    }
    return nullptr;
}

// Writes the names at out[at...], "center, top, ... or bottom-right", as a
// complaint lists what --anchor takes, and returns where they end; with an
// empty `out` only counts.
constexpr std::size_t put_anchor_names(std::span<char> out, std::size_t at)
{
    for (std::size_t index = 0; index < ANCHOR_NAMES.size(); ++index) {
        if (index != 0) {
            at = setting_table::put(index + 1 == ANCHOR_NAMES.size() ? " or " : ", ", out, at);
        }
        at = setting_table::put(ANCHOR_NAMES.at(index).name, out, at);
    }
    return at;
}

}  // namespace pixfold

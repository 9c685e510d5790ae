// The tone curve. Gamma is an exponent of a fraction, computed as
// 2^(log2(level / WHITE) * 100 / gamma) in fixed point: the logarithm digit by
// digit by repeated squaring, the power as a product of the square roots
// 2^(-1/2), 2^(-1/4), ... that the fraction's bits choose, those roots found
// by integer square roots when the program is compiled. Every step is an
// integer operation on 64 bits, so every build gives the same bits.
#include "pixfold/tone.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace pixfold {

namespace {

constexpr std::int32_t WHITE = GreyPicture::WHITE;
constexpr std::int32_t MID_GREY = 128 * 256;
constexpr std::int32_t GREY_STEPS = 256;  // a level's whole grey is level / 256
constexpr std::uint64_t PERCENT = 100;    // the percentiles' denominator

// Fixed-point numbers: ONE is 1.0 for the mantissas, and logarithms carry
// LOG_BITS fractional bits, far more than a 16-bit level needs.
constexpr int POINT = 30;
constexpr std::uint64_t ONE = std::uint64_t{1} << POINT;
constexpr int LOG_BITS = 24;

// log2(value) with LOG_BITS fractional bits, for value >= 1: the whole part
// from the highest bit, then each fractional bit from squaring the mantissa
// (in [1, 2)): it is 1 where the square reaches 2, which is then halved.
constexpr std::uint64_t fixed_log2(std::uint32_t value)
{
    const int whole = static_cast<int>(std::bit_width(value)) - 1;
    std::uint64_t mantissa = std::uint64_t{value} << (POINT - whole);
    auto log = static_cast<std::uint64_t>(whole);
    for (int bit = 0; bit < LOG_BITS; ++bit) {
        mantissa = mantissa * mantissa >> POINT;
        log <<= 1;
        if (mantissa >= 2 * ONE) {
            mantissa >>= 1;
            log |= 1;
        }
    }
    return log;
}

// The largest integer whose square is at most `value`.
constexpr std::uint64_t integer_sqrt(std::uint64_t value)
{
    std::uint64_t root = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// ROOTS[i] = 2^(-2^-(i + 1)) times ONE: each the square root of the one
// before, starting from the square root of 1/2.
constexpr std::array<std::uint64_t, LOG_BITS> halving_roots()
{
    std::array<std::uint64_t, LOG_BITS> roots{};
    std::uint64_t previous = ONE / 2;
    for (std::uint64_t& root : roots) {
        root = integer_sqrt(previous << POINT);
        previous = root;
    }
    return roots;
}

constexpr std::array<std::uint64_t, LOG_BITS> ROOTS = halving_roots();
constexpr std::uint64_t LOG2_WHITE = fixed_log2(WHITE);

// A level darker than this many halvings of white is 0 after rounding down.
constexpr std::uint64_t ALL_DARK = 17;

// The level with `range` stretched to 0..WHITE.
constexpr std::int32_t stretched(std::int32_t level, const LevelRange& range)
{
    if (level <= range.black) {
        return 0;
    }
    if (level >= range.white) {
        return WHITE;
    }
    return static_cast<std::int32_t>(std::int64_t{level - range.black} * WHITE / (range.white - range.black));
}

}  // namespace

std::int32_t gamma_level(std::int32_t level, unsigned gamma)
{
    if (gamma == 100 || level <= 0 || level >= WHITE) {
        return std::clamp(level, 0, WHITE);
    }
    // How many halvings of white the toned level is: log2(WHITE / level) * 100 / gamma.
    const std::uint64_t halvings = (LOG2_WHITE - fixed_log2(static_cast<std::uint32_t>(level))) * 100 / gamma;
    const std::uint64_t whole = halvings >> LOG_BITS;
    if (whole >= ALL_DARK) {
        return 0;
    }
    std::uint64_t fraction = ONE;  // 2^-(the fractional part of halvings)
    for (std::size_t bit = 0; bit < ROOTS.size(); ++bit) {
        if (((halvings >> (LOG_BITS - 1 - bit)) & 1U) != 0) {
            fraction = fraction * ROOTS.at(bit) >> POINT;
        }
    }
    return static_cast<std::int32_t>(std::uint64_t{WHITE} * fraction >> (POINT + whole));
}

LevelRange auto_level_range(const GreyPicture& grey)
{
    std::array<std::uint32_t, GREY_STEPS> counts{};
    std::uint64_t counted = 0;
    for (const std::uint16_t level : grey.levels) {
        if (level != 0 && level != WHITE) {
            ++counts.at(level / GREY_STEPS);
            ++counted;
        }
    }
    const LevelRange whole_range{0, WHITE};
    if (counted == 0) {
        return whole_range;
    }
    std::size_t darkest = 0;
    for (std::uint64_t below = counts.front(); below * PERCENT <= counted; below += counts.at(darkest)) {
        ++darkest;
    }
    std::size_t lightest = counts.size() - 1;
    for (std::uint64_t above = counts.back(); above * PERCENT <= counted; above += counts.at(lightest)) {
        --lightest;
    }
    if (darkest >= lightest) {
        return whole_range;
    }
    return {static_cast<std::int32_t>(darkest) * GREY_STEPS, static_cast<std::int32_t>(lightest + 1) * GREY_STEPS};
}

ToneCurve::ToneCurve(const GreyPicture& grey, const ToneOptions& tone)
    : range_(tone.auto_levels ? auto_level_range(grey) : LevelRange{0, WHITE}),
      brightness_(tone.brightness),
      contrast_(tone.contrast),
      gamma_(tone.gamma)
{
}

std::int32_t ToneCurve::operator()(std::int32_t level) const
{
    level = stretched(level, range_);
    level = std::min(level * brightness_ / 100, WHITE);
    const std::int32_t away = (level - MID_GREY) * contrast_;
    const std::int32_t moved = away >= 0 ? away / 100 : -((99 - away) / 100);  // rounded down
    level = std::clamp(MID_GREY + moved, 0, WHITE);
    return gamma_level(level, gamma_);
}

}  // namespace pixfold

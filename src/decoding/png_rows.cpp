#include "png_rows.hpp"

namespace pixfold {

namespace {

std::uint8_t paeth(unsigned left, unsigned up, unsigned up_left)
{
    const int estimate = static_cast<int>(left + up) - static_cast<int>(up_left);
    const int to_left = estimate > static_cast<int>(left) ? estimate - static_cast<int>(left) : static_cast<int>(left) - estimate;
    const int to_up = estimate > static_cast<int>(up) ? estimate - static_cast<int>(up) : static_cast<int>(up) - estimate;
    const int to_up_left = estimate > static_cast<int>(up_left) ? estimate - static_cast<int>(up_left)
                                                                : static_cast<int>(up_left) - estimate;
    if (to_left <= to_up && to_left <= to_up_left) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

// A sample of fewer than 8 bits, as a fraction of full scale in 8 bits.
constexpr std::array<unsigned, 17> SCALE = {0, 255, 85, 0, 17, 0, 0, 0, 1};

}  // namespace

void unfilter(unsigned filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t size,
              unsigned pixel_bytes)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned left = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
        const unsigned up = previous[i];
        const unsigned up_left = i >= pixel_bytes ? previous[i - pixel_bytes] : 0;
        unsigned predicted = 0;
        switch (filter) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = paeth(left, up, up_left); break;
        default: return;
        }
        row[i] = static_cast<std::uint8_t>(row[i] + predicted);
    }
}

void expand_pixels(const SampleRules& rules, const std::uint8_t* row, std::uint32_t count, std::uint8_t* pixel,
                   std::size_t step)
{
    const unsigned depth = rules.bit_depth;
    const bool keyed = rules.transparent_count != 0;
    for (std::uint32_t i = 0; i < count; ++i, pixel += step) {
        unsigned red = 0;
        unsigned green = 0;
        unsigned blue = 0;
        unsigned alpha = 255;
        if (depth < 8) {
            const std::size_t bit = std::size_t{i} * depth;
            const unsigned sample = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1U << depth) - 1);
            if (rules.colour_type == 3) {
                red = rules.palette[3 * sample];
                green = rules.palette[3 * sample + 1];
                blue = rules.palette[3 * sample + 2];
                alpha = sample < rules.transparent_count ? rules.alphas[sample] : 255;
            } else {
                red = green = blue = sample * SCALE[depth];
                // libpng compares with the chunk's grey cut to the bit depth.
                if (keyed && sample == (rules.transparent[0] & ((1U << depth) - 1))) {
                    alpha = 0;
                }
            }
        } else if (depth == 8) {
            const std::uint8_t* s = row + std::size_t{i} * (rules.colour_type == 2 ? 3 : rules.colour_type == 4 ? 2
                                                           : rules.colour_type == 6 ? 4 : 1);
            switch (rules.colour_type) {
            case 3:
                red = rules.palette[3 * s[0]];
                green = rules.palette[3 * s[0] + 1];
                blue = rules.palette[3 * s[0] + 2];
                alpha = s[0] < rules.transparent_count ? rules.alphas[s[0]] : 255;
                break;
            case 0:
                red = green = blue = s[0];
                if (keyed && s[0] == (rules.transparent[0] & 0xFF)) {
                    alpha = 0;
                }
                break;
            case 4: red = green = blue = s[0], alpha = s[1]; break;
            case 2:
                red = s[0], green = s[1], blue = s[2];
                if (keyed && red == (rules.transparent[0] & 0xFFU) && green == (rules.transparent[1] & 0xFFU) &&
                    blue == (rules.transparent[2] & 0xFFU)) {
                    alpha = 0;
                }
                break;
            default: red = s[0], green = s[1], blue = s[2], alpha = s[3];
            }
        } else {
            const unsigned channels = rules.colour_type == 2 ? 3 : rules.colour_type == 4 ? 2 : rules.colour_type == 6 ? 4 : 1;
            const std::uint8_t* s = row + 2 * std::size_t{i} * channels;
            const auto wide = [s](unsigned c) { return static_cast<unsigned>(s[2 * c] << 8 | s[2 * c + 1]); };
            switch (rules.colour_type) {
            case 0:
                red = green = blue = s[0];
                if (keyed && wide(0) == rules.transparent[0]) {
                    alpha = 0;
                }
                break;
            case 4: red = green = blue = s[0], alpha = s[2]; break;
            case 2:
                red = s[0], green = s[2], blue = s[4];
                if (keyed && wide(0) == rules.transparent[0] && wide(1) == rules.transparent[1] &&
                    wide(2) == rules.transparent[2]) {
                    alpha = 0;
                }
                break;
            default: red = s[0], green = s[2], blue = s[4], alpha = s[6];
            }
        }
        pixel[0] = static_cast<std::uint8_t>(red);
        pixel[1] = static_cast<std::uint8_t>(green);
        pixel[2] = static_cast<std::uint8_t>(blue);
        pixel[3] = static_cast<std::uint8_t>(alpha);
    }
}

}  // namespace pixfold

/*
 * Turns a stored PNG row into 8-bit RGBA in two steps that share no state. unfilter first restores
 * the row's bytes in place from the row before it, then expand_pixels reads those bytes and picks
 * one of three sample readers by bit depth. The order matters, since samples taken from a row
 * still filtered would be differences, not values. The caller keeps the previous row and passes it
 * in already unfiltered.
 */
#include "png_rows.hpp"

// Palette and scale indices are samples, each below its table's size.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

// Picks the neighbour nearest to left + up - up_left. With 10, 20 and 15 the estimate is 15, the
// distances are 5, 5 and 0, and up_left is returned.
std::uint8_t paeth(unsigned left, unsigned up, unsigned up_left)
{
    // Signed, because the estimate runs from -255 to 510 for byte inputs.
    const int estimate = static_cast<int>(left + up) - static_cast<int>(up_left);
    const int to_left = estimate > static_cast<int>(left) ? estimate - static_cast<int>(left) : static_cast<int>(left) - estimate;
    const int to_up = estimate > static_cast<int>(up) ? estimate - static_cast<int>(up) : static_cast<int>(up) - estimate;
    const int to_up_left = estimate > static_cast<int>(up_left) ? estimate - static_cast<int>(up_left)
                                                                : static_cast<int>(up_left) - estimate;
    // Ties go to left, then up, then up_left. The encoder predicted in this order, so another one
    // would restore wrong bytes.
    if (to_left <= to_up && to_left <= to_up_left) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

// A sample of fewer than 8 bits, as a fraction of full scale in 8 bits.
constexpr std::array<unsigned, 17> SCALE = {0, 255, 85, 0, 17, 0, 0, 0, 1};

}  // namespace

// Works from left to right, as row[i - pixel_bytes] must already be restored when it is used. Sums
// wrap modulo 256, as PNG filtering defines them.
void unfilter(unsigned filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t size,
              unsigned pixel_bytes)
{
    // The first pixel has no left neighbour. The cap at size keeps the loops over these bytes
    // inside a row shorter than one pixel.
    const std::size_t first = pixel_bytes < size ? pixel_bytes : size;
    switch (filter) {
    case 1:
        for (std::size_t i = first; i < size; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - pixel_bytes]);
        }
        break;
    case 2:
        for (std::size_t i = 0; i < size; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
        }
        break;
    case 3:
        for (std::size_t i = 0; i < first; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + previous[i] / 2);
        }
        for (std::size_t i = first; i < size; ++i) {
            // The sum is taken as int before halving, so 200 and 100 give 150; a sum cut to a byte
            // first would give 22.
            row[i] = static_cast<std::uint8_t>(row[i] + (row[i - pixel_bytes] + previous[i]) / 2);
        }
        break;
    case 4:
        for (std::size_t i = 0; i < first; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);  // left and up-left are 0: Paeth gives up
        }
        for (std::size_t i = first; i < size; ++i) {
            row[i] = static_cast<std::uint8_t>(
                row[i] + paeth(row[i - pixel_bytes], previous[i], previous[i - pixel_bytes]));
        }
        break;
    // Filter 0 leaves the row as it is, and so does a number above 4.
    default: break;
    }
}

namespace {

struct Rgba {
    unsigned red, green, blue, alpha;
};

unsigned channels_of(unsigned colour_type)
{
    return colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
}

// A palette entry: black beyond the palette, opaque beyond tRNS's alphas.
Rgba palette_entry(const SampleRules& rules, unsigned index)
{
    // The index is not checked here: an 8-bit sample can reach 255, so the palette needs all its
    // 256 entries.
    const std::uint8_t* entry = rules.palette + 3 * static_cast<std::size_t>(index);
    return {entry[0], entry[1], entry[2], index < rules.transparent_count ? rules.alphas[index] : 255U};
}

// Pixel `i` of a row of 1, 2 or 4-bit samples: a palette index or a grey,
// made transparent where it is tRNS's grey cut to the bit depth.
Rgba small_sample(const SampleRules& rules, const std::uint8_t* row, std::uint32_t i)
{
    const unsigned depth = rules.bit_depth;
    const std::size_t bit = std::size_t{i} * depth;
    // Samples are packed from the high bit down. At depth 2, pixel 5 starts at bit 10: byte 1,
    // shifted right by 4, masked with 3.
    const unsigned sample = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1U << depth) - 1);
    if (rules.colour_type == 3) {
        return palette_entry(rules, sample);
    }
    // Full scale becomes 255: 3 * 85 at depth 2, 15 * 17 at depth 4.
    const unsigned grey = sample * SCALE[depth];
    const bool transparent = rules.transparent_count != 0 && sample == (rules.transparent[0] & ((1U << depth) - 1));
    return {grey, grey, grey, transparent ? 0U : 255U};
}

// A pixel of 8-bit samples `s`; tRNS's samples are cut to 8 bits.
Rgba byte_samples(const SampleRules& rules, const std::uint8_t* s)
{
    const bool keyed = rules.transparent_count != 0;
    const std::uint16_t* key = rules.transparent;
    switch (rules.colour_type) {
    case 3: return palette_entry(rules, s[0]);
    case 0: return {s[0], s[0], s[0], keyed && s[0] == (key[0] & 0xFFU) ? 0U : 255U};
    case 4: return {s[0], s[0], s[0], s[1]};
    case 2: {
        const bool transparent =
            keyed && s[0] == (key[0] & 0xFFU) && s[1] == (key[1] & 0xFFU) && s[2] == (key[2] & 0xFFU);
        return {s[0], s[1], s[2], transparent ? 0U : 255U};
    }
    default: return {s[0], s[1], s[2], s[3]};
    }
}

// A pixel of 16-bit samples `s`: their high bytes, transparent where all 16
// bits are tRNS's.
Rgba wide_samples(const SampleRules& rules, const std::uint8_t* s)
{
    // Samples are stored high byte first.
    const auto wide = [s](std::size_t c) { return static_cast<unsigned>(s[2 * c] << 8 | s[2 * c + 1]); };
    const bool keyed = rules.transparent_count != 0;
    const std::uint16_t* key = rules.transparent;
    switch (rules.colour_type) {
    // The key is compared before the low byte is dropped: 0x1234 and 0x1235 both show as 0x12, but
    // only the one equal to the key turns transparent.
    case 0: return {s[0], s[0], s[0], keyed && wide(0) == key[0] ? 0U : 255U};
    case 4: return {s[0], s[0], s[0], s[2]};
    case 2: {
        const bool transparent = keyed && wide(0) == key[0] && wide(1) == key[1] && wide(2) == key[2];
        return {s[0], s[2], s[4], transparent ? 0U : 255U};
    }
    default: return {s[0], s[2], s[4], s[6]};
    }
}

}  // namespace

void expand_pixels(const SampleRules& rules, const std::uint8_t* row, std::uint32_t count, std::uint8_t* pixel,
                   std::size_t step)
{
    // Below 8 bits this is 0, so samples stays at the row's start and small_sample finds its pixel
    // by bit position instead. For 16-bit RGB it is 2 * 3 = 6.
    const std::size_t pixel_bytes = (rules.bit_depth / 8) * std::size_t{channels_of(rules.colour_type)};
    // Bytes between one pixel's four and the next step are left untouched, so interlaced passes
    // can fill the same picture in turn.
    for (std::uint32_t i = 0; i < count; ++i, pixel += step) {
        const std::uint8_t* samples = row + pixel_bytes * i;
        const Rgba rgba = rules.bit_depth < 8    ? small_sample(rules, row, i)
                          : rules.bit_depth == 8 ? byte_samples(rules, samples)
                                                 : wide_samples(rules, samples);
        pixel[0] = static_cast<std::uint8_t>(rgba.red);
        pixel[1] = static_cast<std::uint8_t>(rgba.green);
        pixel[2] = static_cast<std::uint8_t>(rgba.blue);
        pixel[3] = static_cast<std::uint8_t>(rgba.alpha);
    }
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

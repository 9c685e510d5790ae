#include "frame_motion.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace pixfold {

namespace {

using Columns = std::array<std::uint64_t, IMAGE_WIDTH>;

// Each pixel column as one word, bit y the pixel of row y.
Columns columns_of(const DisplayImage& image)
{
    Columns columns{};
    for (std::size_t page = 0; page < PAGE_COUNT; ++page) {
        for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
            columns[x] |= std::uint64_t{image[page * IMAGE_WIDTH + x]} << (8 * page);
        }
    }
    return columns;
}

// The columns of `columns` moved down by dy pixels (up for a negative dy),
// with MAX_MOTION empty columns either side: moved across by dx, column x
// is entry x - dx + MAX_MOTION.
constexpr auto MARGIN = static_cast<std::size_t>(MAX_MOTION);
using MovedColumns = std::array<std::uint64_t, IMAGE_WIDTH + 2 * MARGIN>;

MovedColumns moved_down(const Columns& columns, int dy)
{
    MovedColumns moved{};
    for (std::size_t x = 0; x < IMAGE_WIDTH; ++x) {
        moved[x + MARGIN] = dy >= 0 ? columns[x] << dy : columns[x] >> -dy;
    }
    return moved;
}

// The bits set in the first `count` of `words`, count a multiple of 16. A
// carry-save adder sums sixteen words bit by bit first (Harley and Seal's
// way), so that most words cost a few logical operations, not a count of
// their bits, which is slow on processors without an instruction for it.
int bits_set(const std::uint64_t* words, std::size_t count)
{
    // Adds a and b to `sum`, bit by bit, and gives back the carries.
    auto add = [](std::uint64_t& sum, std::uint64_t a, std::uint64_t b) {
        const std::uint64_t half = sum ^ a;
        const std::uint64_t carries = (sum & a) | (half & b);
        sum = half ^ b;
        return carries;
    };
    std::uint64_t ones = 0;
    std::uint64_t twos = 0;
    std::uint64_t fours = 0;
    std::uint64_t eights = 0;
    int sixteens = 0;
    // Eight words from `first` into ones, twos and fours; gives back the
    // carries into eights.
    auto add_eight = [&](std::size_t first) {
        const std::uint64_t* word = words + first;
        const std::uint64_t twos_a = add(ones, word[0], word[1]);
        const std::uint64_t twos_b = add(ones, word[2], word[3]);
        const std::uint64_t fours_a = add(twos, twos_a, twos_b);
        const std::uint64_t twos_c = add(ones, word[4], word[5]);
        const std::uint64_t twos_d = add(ones, word[6], word[7]);
        const std::uint64_t fours_b = add(twos, twos_c, twos_d);
        return add(fours, fours_a, fours_b);
    };
    for (std::size_t at = 0; at < count; at += 16) {
        const std::uint64_t eights_a = add_eight(at);
        const std::uint64_t eights_b = add_eight(at + 8);
        sixteens += std::popcount(add(eights, eights_a, eights_b));
    }
    return 16 * sixteens + 8 * std::popcount(eights) + 4 * std::popcount(fours) + 2 * std::popcount(twos) +
           std::popcount(ones);
}

// Pixels that differ between `next` and the frame before moved by dx and
// the dy of `moved`, over every `stride`-th column.
int differences(const MovedColumns& moved, const Columns& next, int dx, std::size_t stride)
{
    const std::uint64_t* from = moved.data() + MAX_MOTION - dx;  // column x is from[x]
    Columns differing;
    const std::size_t count = IMAGE_WIDTH / stride;
    for (std::size_t at = 0; at < count; ++at) {
        differing[at] = from[at * stride] ^ next[at * stride];
    }
    return bits_set(differing.data(), count);
}

}  // namespace

std::vector<Motion> estimate_motions(const DisplayImage& previous, const DisplayImage& next, std::size_t count)
{
    const Columns before = columns_of(previous);
    const Columns after = columns_of(next);
    // A coarse look at every fourth column first, then the best of those in full.
    constexpr std::size_t COARSE = 4;
    struct Scored {
        Motion motion;
        int score = 0;
    };
    std::vector<Scored> scored;
    for (int dy = -MAX_MOTION; dy <= MAX_MOTION; ++dy) {
        if (dy % 8 == 0) {
            continue;
        }
        const MovedColumns moved = moved_down(before, dy);
        for (int dx = -MAX_MOTION; dx <= MAX_MOTION; ++dx) {
            scored.push_back({{dx, dy}, differences(moved, after, dx, COARSE)});
        }
    }
    const std::size_t kept = std::min(scored.size(), 4 * count);
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(),
                      [](const Scored& a, const Scored& b) { return a.score < b.score; });
    scored.resize(kept);
    for (Scored& candidate : scored) {
        candidate.score = differences(moved_down(before, candidate.motion.dy), after, candidate.motion.dx, 1);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    const int unmoved = differences(moved_down(before, 0), after, 0, 1);
    std::vector<Motion> motions;
    for (const Scored& candidate : scored) {
        if (motions.size() == count || candidate.score >= unmoved) {
            break;
        }
        motions.push_back(candidate.motion);
    }
    return motions;
}

}  // namespace pixfold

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

// Pixels that differ between `next` and `previous` moved by (dx, dy), over
// every `stride`-th column.
int differences(const Columns& previous, const Columns& next, Motion motion, int stride)
{
    int count = 0;
    for (int x = 0; x < static_cast<int>(IMAGE_WIDTH); x += stride) {
        const int from = x - motion.dx;
        std::uint64_t moved = 0;
        if (from >= 0 && from < static_cast<int>(IMAGE_WIDTH)) {
            moved = previous[static_cast<std::size_t>(from)];
            moved = motion.dy >= 0 ? moved << motion.dy : moved >> -motion.dy;
        }
        count += std::popcount(moved ^ next[static_cast<std::size_t>(x)]);
    }
    return count;
}

}  // namespace

std::vector<Motion> estimate_motions(const DisplayImage& previous, const DisplayImage& next, std::size_t count)
{
    const Columns before = columns_of(previous);
    const Columns after = columns_of(next);
    // A coarse look at every fourth column first, then the best of those in full.
    constexpr int COARSE = 4;
    struct Scored {
        Motion motion;
        int score = 0;
    };
    std::vector<Scored> scored;
    for (int dy = -MAX_MOTION; dy <= MAX_MOTION; ++dy) {
        if (dy % 8 == 0) {
            continue;
        }
        for (int dx = -MAX_MOTION; dx <= MAX_MOTION; ++dx) {
            scored.push_back({{dx, dy}, differences(before, after, {dx, dy}, COARSE)});
        }
    }
    const std::size_t kept = std::min(scored.size(), 4 * count);
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(),
                      [](const Scored& a, const Scored& b) { return a.score < b.score; });
    scored.resize(kept);
    for (Scored& candidate : scored) {
        candidate.score = differences(before, after, candidate.motion, 1);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    const int unmoved = differences(before, after, {}, 1);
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

#include "frame_coding.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace pixfold {

namespace {

constexpr std::size_t SIZE = DISPLAY_IMAGE_SIZE;
constexpr std::size_t MASK = SIZE - 1;

enum Kind : std::uint8_t { literal = 0, unchanged = 1, near_copy = 2, far_copy = 3 };

void put_count(std::vector<std::uint8_t>& out, Kind kind, std::size_t count)
{
    if (count <= 63) {
        out.push_back(static_cast<std::uint8_t>(kind << 6 | (count - 1)));
        return;
    }
    out.push_back(static_cast<std::uint8_t>(kind << 6 | 63));
    out.push_back(static_cast<std::uint8_t>((count - 1) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((count - 1) >> 8));
}

// The byte of the frame at position `at` of `order`.
std::size_t place_of(FrameOrder order, std::size_t at)
{
    return (at & MASK) ^ (order == FrameOrder::backward ? MASK : 0);
}

// Minimum and where it is over a range, for the parse's look-ahead.
class MinTree {
public:
    MinTree() : nodes_(2 * LEAVES, {std::numeric_limits<int>::max(), 0}) {}

    void set(std::size_t at, int value)
    {
        std::size_t node = at + LEAVES;
        nodes_[node] = {value, at};
        for (node /= 2; node; node /= 2) {
            nodes_[node] = std::min(nodes_[2 * node], nodes_[2 * node + 1]);
        }
    }

    // The least value from `first` to `last`, both included, and its place.
    std::pair<int, std::size_t> least(std::size_t first, std::size_t last) const
    {
        std::pair<int, std::size_t> best{std::numeric_limits<int>::max(), 0};
        for (std::size_t low = first + LEAVES, high = last + LEAVES + 1; low < high; low /= 2, high /= 2) {
            if (low & 1) {
                best = std::min(best, nodes_[low++]);
            }
            if (high & 1) {
                best = std::min(best, nodes_[--high]);
            }
        }
        return best;
    }

private:
    static constexpr std::size_t LEAVES = 4096;
    std::vector<std::pair<int, std::size_t>> nodes_;
};

// For each position, the longest run a kind of copy gives there and its source.
struct Longest {
    std::array<std::uint16_t, SIZE> length{};
    std::array<std::uint16_t, SIZE> source{};

    void offer(std::size_t at, std::size_t run, std::uint16_t from)
    {
        if (run > length[at]) {
            length[at] = static_cast<std::uint16_t>(run);
            source[at] = from;
        }
    }
};

// The distance in `order` of a copy that follows `motion`, and its bit shift.
std::pair<std::size_t, unsigned> motion_copy(FrameOrder order, Motion motion)
{
    const int pages = -motion.dy >= 0 ? -motion.dy / 8 : -((motion.dy + 7) / 8);  // floor(-dy / 8)
    const unsigned shift = static_cast<unsigned>(-motion.dy - 8 * pages);
    int step = pages * 256 - motion.dx;
    if (order == FrameOrder::forward) {
        step = -step;
    }
    std::size_t distance = static_cast<std::size_t>(step) & MASK;
    return {distance ? distance : SIZE, shift};
}

}  // namespace

std::vector<std::uint8_t> code_frame(const DisplayImage& previous, const DisplayImage& next, FrameOrder order,
                                     std::span<const Motion> motions)
{
    std::array<std::size_t, SIZE> place{};
    std::array<std::size_t, SIZE> position{};
    // The frame before, then the new frame, in the order of the operations:
    // a copy by distance d at position t reads position t - d of this.
    std::array<std::uint8_t, 2 * SIZE> both{};
    for (std::size_t at = 0; at < SIZE; ++at) {
        place[at] = place_of(order, at);
        position[place[at]] = at;
        both[at] = previous[place[at]];
        both[SIZE + at] = next[place[at]];
    }
    const std::uint8_t* target = both.data() + SIZE;

    Longest same;  // unchanged
    Longest near;  // copies from at most 256 back, no shift
    Longest far;   // all copies
    std::array<std::uint16_t, SIZE + 1> run{};
    for (std::size_t distance = 1; distance <= SIZE; ++distance) {
        const std::uint8_t* source = target - distance;
        for (std::size_t at = SIZE; at-- > 0;) {
            run[at] = source[at] == target[at] ? static_cast<std::uint16_t>(run[at + 1] + 1) : 0;
        }
        const auto from = static_cast<std::uint16_t>(distance - 1);
        Longest& kind = distance == SIZE ? same : distance <= 256 ? near : far;
        for (std::size_t at = 0; at < SIZE; ++at) {
            if (run[at]) {
                kind.offer(at, run[at], from);
            }
        }
    }
    for (std::size_t at = 0; at < SIZE; ++at) {
        far.offer(at, near.length[at], near.source[at]);
    }
    // The copies that follow a move: two bytes of the buffer, each as it is
    // when the copy reads it, shifted together.
    for (const Motion motion : motions) {
        const auto [distance, shift] = motion_copy(order, motion);
        if (!shift) {
            continue;
        }
        auto byte_at = [&](std::size_t where, std::size_t at) {
            return position[where] < at ? next[where] : previous[where];
        };
        for (std::size_t at = SIZE; at-- > 0;) {
            const std::size_t from = place[(at - distance) & MASK];
            const unsigned pair = byte_at(from, at) | static_cast<unsigned>(byte_at((from + 256) & MASK, at)) << 8;
            run[at] = static_cast<std::uint8_t>(pair >> shift) == target[at] ? static_cast<std::uint16_t>(run[at + 1] + 1)
                                                                             : 0;
        }
        const auto from = static_cast<std::uint16_t>((distance - 1) | shift << 11);
        for (std::size_t at = 0; at < SIZE; ++at) {
            if (run[at]) {
                far.offer(at, run[at], from);
            }
        }
    }

    // The cheapest coding of the rest of the frame from each position on,
    // from the end back.
    struct Choice {
        Kind kind = literal;
        std::uint16_t count = 0;
        std::uint16_t source = 0;
    };
    std::array<int, SIZE + 1> cost{};
    std::array<Choice, SIZE + 1> choice{};
    MinTree costs;      // cost[u]
    MinTree literals;   // cost[u] + u, for literals up to u
    costs.set(SIZE, 0);
    literals.set(SIZE, static_cast<int>(SIZE));
    // The tiers of counts by the bytes they take: 1-63 none, 64 on two.
    constexpr std::size_t TIERS[] = {1, 64, SIZE + 1};
    for (std::size_t at = SIZE; at-- > 0;) {
        int best = std::numeric_limits<int>::max();
        Choice chosen;
        const std::size_t left = SIZE - at;
        for (std::size_t tier = 0; tier < 2; ++tier) {
            const std::size_t low = TIERS[tier];
            const std::size_t high = std::min(TIERS[tier + 1] - 1, left);
            if (low > high) {
                break;
            }
            const auto [value, end] = literals.least(at + low, at + high);
            const int total = value - static_cast<int>(at) + 1 + 2 * static_cast<int>(tier);
            if (total < best) {
                best = total;
                chosen = {literal, static_cast<std::uint16_t>(end - at), 0};
            }
        }
        const struct {
            Kind kind;
            const Longest& longest;
            int bytes;
        } copies[] = {{unchanged, same, 1}, {near_copy, near, 2}, {far_copy, far, 3}};
        for (const auto& copy : copies) {
            const std::size_t length = copy.longest.length[at];
            for (std::size_t tier = 0; tier < 2; ++tier) {
                const std::size_t low = TIERS[tier];
                const std::size_t high = std::min(TIERS[tier + 1] - 1, length);
                if (low > high) {
                    break;
                }
                const auto [value, end] = costs.least(at + low, at + high);
                const int total = value + copy.bytes + 2 * static_cast<int>(tier);
                if (total < best) {
                    best = total;
                    chosen = {copy.kind, static_cast<std::uint16_t>(end - at), copy.longest.source[at]};
                }
            }
        }
        cost[at] = best;
        choice[at] = chosen;
        costs.set(at, best);
        literals.set(at, best + static_cast<int>(at));
    }

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(cost[0]));
    for (std::size_t at = 0; at < SIZE;) {
        const Choice c = choice[at];
        put_count(out, c.kind, c.count);
        if (c.kind == literal) {
            out.insert(out.end(), target + at, target + at + c.count);
        } else if (c.kind == near_copy) {
            out.push_back(static_cast<std::uint8_t>(c.source));
        } else if (c.kind == far_copy) {
            out.push_back(static_cast<std::uint8_t>(c.source & 0xFF));
            out.push_back(static_cast<std::uint8_t>(c.source >> 8));
        }
        at += c.count;
    }
    return out;
}

}  // namespace pixfold

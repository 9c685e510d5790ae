#include "frame_coding.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <tuple>
#include <utility>

namespace pixfold {

namespace {

constexpr std::size_t SIZE = DISPLAY_IMAGE_SIZE;
constexpr std::size_t MASK = SIZE - 1;

enum Kind : std::uint8_t { literal = 0, unchanged = 1, near_copy = 2, far_copy = 3 };

void put_count(std::vector<std::uint8_t>& out, Kind kind, std::size_t count)
{
    const auto head = static_cast<std::size_t>(kind) << 6U;
    if (count <= 63) {
        out.push_back(static_cast<std::uint8_t>(head | (count - 1)));
        return;
    }
    out.push_back(static_cast<std::uint8_t>(head | 63U));
    out.push_back(static_cast<std::uint8_t>((count - 1) & 0xFFU));
    out.push_back(static_cast<std::uint8_t>((count - 1) >> 8U));
}

// The byte of the frame at position `at` of `order`.
std::size_t place_of(FrameOrder order, std::size_t at)
{
    return (at & MASK) ^ (order == FrameOrder::backward ? MASK : 0);
}

// The least value over a range of places and the first place that holds
// it, for the parse's look-ahead. The parse sets the places from the last
// back and asks only about places it has set. Each place keeps the least
// over the 2^k places from it for every k, so that any range is the
// overlap of two of those.
class MinTable {
public:
    MinTable() : levels_(LEVELS * PLACES) {}

    // `value` is at least 0 and below 2^20; a frame's costs are far below.
    void set(std::size_t at, int value)
    {
        std::uint32_t lowest = static_cast<std::uint32_t>(value) << PLACE_BITS | static_cast<std::uint32_t>(at);
        std::uint32_t* entry = &levels_[at];  // of each level in turn
        *entry = lowest;
        for (std::size_t level = 1, half = 1; level < LEVELS; ++level, half *= 2) {
            if (at + half < PLACES && entry[half] < lowest) {
                lowest = entry[half];
            }
            entry += PLACES;
            *entry = lowest;
        }
    }

    // The least value from `first` to `last`, both included, and its place.
    [[nodiscard]] std::pair<int, std::size_t> least(std::size_t first, std::size_t last) const
    {
        const auto level = static_cast<std::size_t>(std::bit_width((last - first + 1) >> 1U));  // floor(log2)
        const std::uint32_t* row = &levels_[level * PLACES];
        const std::uint32_t best = std::min(row[first], row[last + 1 - (std::size_t{1} << level)]);
        return {static_cast<int>(best >> PLACE_BITS), best & PLACE_MASK};
    }

private:
    static constexpr std::size_t PLACES = SIZE + 1;
    static constexpr std::size_t LEVELS = 12;  // ranges of up to 2^11 places
    static constexpr unsigned PLACE_BITS = 12;
    static constexpr std::uint32_t PLACE_MASK = (1U << PLACE_BITS) - 1;
    // Value and place in one word, so that the least word is the least
    // value at its first place.
    std::vector<std::uint32_t> levels_;
};

// For each position, the longest run one kind of copy gives there, and its
// source as the operation's bytes say it.
class Longest {
public:
    Longest() : length_(SIZE), source_(SIZE) {}

    void offer(std::size_t at, std::size_t run, std::uint16_t from)
    {
        if (run > length_[at]) {
            length_[at] = static_cast<std::uint16_t>(run);
            source_[at] = from;
        }
    }
    // Every run of `runs` (one a position) with the source `from`.
    void offer_all(const std::vector<std::uint16_t>& runs, std::uint16_t from)
    {
        for (std::size_t at = 0; at < SIZE; ++at) {
            offer(at, runs[at], from);
        }
    }
    [[nodiscard]] std::size_t length(std::size_t at) const { return length_[at]; }
    [[nodiscard]] std::uint16_t source(std::size_t at) const { return source_[at]; }

private:
    std::vector<std::uint16_t> length_;
    std::vector<std::uint16_t> source_;
};

// The frame before and the new one as the operations see them.
struct Frames {
    std::vector<std::size_t> place;     // the byte of each position
    std::vector<std::size_t> position;  // the position of each byte
    // The frame before, then the new frame, in the order of the positions:
    // a copy by distance d with no shift at position t reads entry
    // SIZE + t - d of this.
    std::vector<std::uint8_t> both;
    const std::uint8_t* previous = nullptr;
    const std::uint8_t* next = nullptr;
    const std::uint8_t* target = nullptr;  // the new frame in `both`
};

Frames frames_in_order(const DisplayImage& before, const DisplayImage& after, FrameOrder order)
{
    Frames frames{std::vector<std::size_t>(SIZE), std::vector<std::size_t>(SIZE), std::vector<std::uint8_t>(2 * SIZE),
                  before.data(), after.data(), nullptr};
    for (std::size_t at = 0; at < SIZE; ++at) {
        const std::size_t place = place_of(order, at);
        frames.place[at] = place;
        frames.position[place] = at;
        frames.both[at] = frames.previous[place];
        frames.both[SIZE + at] = frames.next[place];
    }
    frames.target = frames.both.data() + SIZE;
    return frames;
}

struct Copies {
    Longest same;  // unchanged
    Longest near;  // copies from at most 256 back, no shift
    Longest far;   // every copy
};

// For each byte value, the positions of `both` that hold it, read from the
// last back: bit q of a value's words is position 2 * SIZE - 1 - q. So the
// bits that follow a position's own bit are the distances, nearest first,
// at which its byte appears before it.
class Repeats {
public:
    explicit Repeats(const std::uint8_t* both) : both_(both), bits_(256 * WORDS_A_VALUE)
    {
        for (std::size_t at = 0; at < 2 * SIZE; ++at) {
            const std::size_t q = 2 * SIZE - 1 - at;
            bits_[both[at] * WORDS_A_VALUE + q / 64] |= std::uint64_t{1} << (q % 64);
        }
    }

    static constexpr std::size_t DISTANCE_WORDS = SIZE / 64;
    // Bits over the distances: bit b of word w stands for the distance
    // 64 * w + b + 1.
    using Distances = std::array<std::uint64_t, DISTANCE_WORDS>;

    // Words `low` to `high` of the distances of `with` at which the new
    // frame's byte at `at` equals the byte that many positions before it,
    // into `into`; whether there is any.
    bool matching(std::size_t at, std::size_t low, std::size_t high, const Distances& with, Distances& into) const
    {
        const std::size_t offset = SIZE - at;
        const std::uint64_t* bits = &bits_[both_[SIZE + at] * WORDS_A_VALUE + offset / 64];
        const std::size_t shift = offset % 64;
        std::uint64_t any = 0;
        for (std::size_t word = low; word < high; ++word) {
            // Two steps, so that a shift of 0 takes nothing from the next word.
            into[word] = with[word] & (bits[word] >> shift | (bits[word + 1] << 1U) << (63 - shift));
            any |= into[word];
        }
        return any != 0;
    }

private:
    // One more than the positions need, for the word after the last.
    static constexpr std::size_t WORDS_A_VALUE = 2 * SIZE / 64 + 1;
    const std::uint8_t* both_;
    std::vector<std::uint64_t> bits_;
};

// The distances from `shortest` to `longest`, and the words that hold them.
struct Window {
    Repeats::Distances distances{};
    std::size_t low = 0;
    std::size_t high = 0;
};

Window window_of(std::size_t shortest, std::size_t longest)
{
    Window window;
    window.low = (shortest - 1) / 64;
    window.high = (longest - 1) / 64 + 1;
    for (std::size_t distance = shortest; distance <= longest; ++distance) {
        window.distances[(distance - 1) / 64] |= std::uint64_t{1} << ((distance - 1) % 64);
    }
    return window;
}

// The longest run of copies with no shift from `at`, at a distance of
// `window`, and the shortest distance that gives it; a run of 0 where none
// matches. The distances that match at `at` are narrowed a position at a
// time to those that still match, until none would.
std::pair<std::size_t, std::size_t> longest_copy(const Repeats& repeats, std::size_t at, const Window& window)
{
    Repeats::Distances first;
    Repeats::Distances second;
    Repeats::Distances* live = &first;
    Repeats::Distances* kept = &second;
    std::size_t low = window.low;
    std::size_t high = window.high;
    if (!repeats.matching(at, low, high, window.distances, *live)) {
        return {0, 0};
    }
    // Leaves out the empty words at either end.
    auto narrow = [&] {
        while ((*live)[low] == 0) {
            ++low;
        }
        while ((*live)[high - 1] == 0) {
            --high;
        }
    };
    narrow();
    std::size_t run = 1;
    for (; at + run < SIZE && repeats.matching(at + run, low, high, *live, *kept); ++run) {
        std::swap(live, kept);
        narrow();
    }
    return {run, 64 * low + static_cast<std::size_t>(std::countr_zero((*live)[low])) + 1};
}

// For every position, the longest copy with no shift and a distance from
// `shortest` to `longest`, and of those the shortest distance: what trying
// each distance in turn, from the shortest, and keeping only a longer run
// would find. Worked from the end back: a run one position later that
// still matches here is the longest here too (no distance can gain more
// than the one position), so only where it breaks are the distances
// searched.
void find_longest_copies(const Frames& frames, const Repeats& repeats, std::size_t shortest, std::size_t longest,
                         Longest& copies)
{
    const Window window = window_of(shortest, longest);
    const std::uint8_t* both = frames.both.data();
    std::size_t run = 0;
    std::size_t distance = 0;
    for (std::size_t at = SIZE; at-- > 0;) {
        if (run != 0 && both[SIZE + at] == both[SIZE + at - distance]) {
            ++run;
        } else {
            std::tie(run, distance) = longest_copy(repeats, at, window);
        }
        copies.offer(at, run, static_cast<std::uint16_t>(distance - 1));
    }
}

// The copies of every distance with no shift.
void find_plain_copies(const Frames& frames, Copies& copies)
{
    const Repeats repeats(frames.both.data());
    find_longest_copies(frames, repeats, 1, 256, copies.near);
    find_longest_copies(frames, repeats, 257, SIZE - 1, copies.far);
    const std::uint8_t* both = frames.both.data();
    std::size_t run = 0;
    for (std::size_t at = SIZE; at-- > 0;) {
        run = both[SIZE + at] == both[at] ? run + 1 : 0;
        copies.same.offer(at, run, static_cast<std::uint16_t>(SIZE - 1));
    }
    for (std::size_t at = 0; at < SIZE; ++at) {
        copies.far.offer(at, copies.near.length(at), copies.near.source(at));
    }
}

// The distance in `order` of a copy that follows `motion`, and its bit shift.
std::pair<std::size_t, unsigned> motion_copy(FrameOrder order, Motion motion)
{
    const int pages = -motion.dy >= 0 ? -motion.dy / 8 : -((motion.dy + 7) / 8);  // floor(-dy / 8)
    const auto shift = static_cast<unsigned>(-motion.dy - 8 * pages);
    int step = pages * 256 - motion.dx;
    if (order == FrameOrder::forward) {
        step = -step;
    }
    const std::size_t distance = static_cast<std::size_t>(step) & MASK;
    return {distance != 0 ? distance : SIZE, shift};
}

// The copies that follow each move: two bytes of the buffer, each as it is
// when the copy reads it, shifted together.
void find_moved_copies(const Frames& frames, FrameOrder order, std::span<const Motion> motions, Copies& copies)
{
    const std::uint8_t* target = frames.target;
    std::vector<std::uint16_t> run(SIZE + 1);
    auto byte_at = [&](std::size_t where, std::size_t at) {
        return frames.position[where] < at ? frames.next[where] : frames.previous[where];
    };
    for (const Motion motion : motions) {
        const auto [distance, shift] = motion_copy(order, motion);
        if (shift == 0) {
            continue;
        }
        for (std::size_t at = SIZE; at-- > 0;) {
            const std::size_t from = frames.place[(at - distance) & MASK];
            const unsigned pair = byte_at(from, at) | static_cast<unsigned>(byte_at((from + 256) & MASK, at)) << 8U;
            run[at] = static_cast<std::uint8_t>(pair >> shift) == target[at] ? static_cast<std::uint16_t>(run[at + 1] + 1)
                                                                             : 0;
        }
        copies.far.offer_all(run, static_cast<std::uint16_t>((distance - 1) | shift << 11U));
    }
}

struct Choice {
    Kind kind = literal;
    std::uint16_t count = 0;
    std::uint16_t source = 0;
};

// The tiers of counts by the bytes they take beyond the operation's first:
// 1 to 63 none, 64 on two.
constexpr std::size_t SHORT_COUNTS = 63;
constexpr int LONG_COUNT_BYTES = 2;

// The cheapest operations from each position to the frame's end, worked
// from the end back; `choices[t]` is the first operation from t.
std::vector<Choice> parse(const Copies& copies)
{
    std::vector<Choice> choices(SIZE + 1);
    MinTable costs;     // the cost from u on
    MinTable literals;  // the same plus u, for literals up to u
    costs.set(SIZE, 0);
    literals.set(SIZE, static_cast<int>(SIZE));
    for (std::size_t at = SIZE; at-- > 0;) {
        int best = std::numeric_limits<int>::max();
        Choice chosen;
        // Runs of `longest` counts: the cheapest place to end, in each tier.
        auto try_counts = [&](std::size_t longest, const MinTable& tree, int bytes, int per_position, Kind kind,
                              std::uint16_t source) {
            for (const auto& [low, high, extra] :
                 {std::tuple{std::size_t{1}, std::min(SHORT_COUNTS, longest), 0},
                  std::tuple{SHORT_COUNTS + 1, longest, LONG_COUNT_BYTES}}) {
                if (low > high) {
                    continue;
                }
                const auto [value, end] = tree.least(at + low, at + high);
                const int total = value - per_position * static_cast<int>(at) + bytes + extra;
                if (total < best) {
                    best = total;
                    chosen = {kind, static_cast<std::uint16_t>(end - at), source};
                }
            }
        };
        try_counts(SIZE - at, literals, 1, 1, literal, 0);
        try_counts(copies.same.length(at), costs, 1, 0, unchanged, copies.same.source(at));
        try_counts(copies.near.length(at), costs, 2, 0, near_copy, copies.near.source(at));
        try_counts(copies.far.length(at), costs, 3, 0, far_copy, copies.far.source(at));
        choices[at] = chosen;
        costs.set(at, best);
        literals.set(at, best + static_cast<int>(at));
    }
    return choices;
}

std::vector<std::uint8_t> write_operations(const std::vector<Choice>& choices, const std::uint8_t* target)
{
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < SIZE;) {
        const Choice c = choices[at];
        put_count(out, c.kind, c.count);
        if (c.kind == literal) {
            out.insert(out.end(), target + at, target + at + c.count);
        } else if (c.kind == near_copy) {
            out.push_back(static_cast<std::uint8_t>(c.source));
        } else if (c.kind == far_copy) {
            out.push_back(static_cast<std::uint8_t>(c.source & 0xFFU));
            out.push_back(static_cast<std::uint8_t>(c.source >> 8U));
        }
        at += c.count;
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> code_frame(const DisplayImage& previous, const DisplayImage& next, FrameOrder order,
                                     std::span<const Motion> motions)
{
    const Frames frames = frames_in_order(previous, next, order);
    Copies copies;
    find_plain_copies(frames, copies);
    find_moved_copies(frames, order, motions, copies);
    return write_operations(parse(copies), frames.target);
}

}  // namespace pixfold

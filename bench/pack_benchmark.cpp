// Packed animations against the formats other tools use, on the project's
// own corpus (animation_corpus.cpp): bytes a frame for each animation and
// format, every encoding decoded back and compared with its frames, then the
// goals. Exits 1 when a goal is missed or a decoding differs.
//
//   pack_benchmark
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "animation_corpus.hpp"
#include "peer_formats.hpp"
#include "pixfold/pack.hpp"
#include "pixfold_player.h"

using namespace pixfold;

namespace {

// Goals: bytes a frame over the corpus, how many times fewer bytes than the
// best peer in all, and the geometric mean ratio over the UI-like animations.
constexpr double MOST_BYTES_A_FRAME = 170;
// Compared with the total bytes of the single best peer over the whole corpus, not with the best
// peer for each animation.
constexpr double LEAST_GAIN_OVER_BEST_PEER = 1.8;
constexpr double LEAST_UI_RATIO = 20;

// What play_back found: whether all frames, delays and the end of the stream were right, and the
// time for a frame. The time stays 0 when playback stops early.
struct Played {
    bool exact = true;
    double microseconds_a_frame = 0;
};

// Plays `stream` a number of times; each frame must be the animation's.
Played play_back(const std::vector<std::uint8_t>& stream, const Animation& animation)
{
    Played played;
    // Playing a short animation once takes too little time to measure well, so the average is
    // taken over several rounds. The comparisons are inside the timed span.
    constexpr int ROUNDS = 20;
    DisplayImage frame{};
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; ++round) {
        // Opened again each round, so that playback starts from the first frame.
        pixfold_player player;
        if (pixfold_player_open(&player, stream.data(), stream.size()) != 0) {
            played.exact = false;
            return played;
        }
        for (std::size_t i = 0; i < animation.frames.size(); ++i) {
            // The delay is read after the frame it belongs to, so both are checked as a pair.
            if (pixfold_player_next(&player, frame.data()) != 1 || frame != animation.frames[i] ||
                pixfold_player_delay(&player) != animation.delays_ms[i]) {
                played.exact = false;
                return played;
            }
        }
        // After the last frame the player must report the end with 0; a stream that holds more
        // frames than the animation is not exact.
        played.exact = played.exact && pixfold_player_next(&player, frame.data()) == 0;
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    played.microseconds_a_frame = spent.count() / (ROUNDS * static_cast<double>(animation.frames.size()));
    return played;
}

}  // namespace

// Packs and replays each animation, runs the same frames through each peer, prints a row for it
// and adds to the totals. The summary and the goals are worked out from those totals, so they come
// after the loop.
int main()
{
    const std::vector<Animation> corpus = animation_corpus();
    const std::vector<PeerFormat>& peers = peer_formats();
    bool exact = true;

    // The column widths must match the rows below: 14 is a size of 7, a space and a ratio of 6,
    // and a peer's 22 is 14, a space and 7.
    std::printf("bytes a frame (ratio to raw 2,048)\n\n%-20s %6s %14s", "animation", "frames", "pixfold .pxa");
    for (const PeerFormat& peer : peers) {
        std::printf(" %22s", peer.name);
    }
    std::printf("\n");

    // Sizes are added up as bytes and divided at the end, so an animation with many frames weighs
    // more in the overall figures.
    std::size_t frames_in_all = 0;
    std::size_t packed_in_all = 0;
    std::vector<std::size_t> peer_in_all(peers.size());
    double log_ui_ratio = 0;
    double log_ui_peer_ratio_best = 0;
    std::vector<double> log_ui_peer_ratio(peers.size());
    std::size_t ui_count = 0;
    double decode_us = 0;
    double encode_ms = 0;

    for (const Animation& animation : corpus) {
        const auto start = std::chrono::steady_clock::now();
        // Only the packing lies between the two clock readings; checking and printing do not
        // count.
        const std::vector<std::uint8_t> stream = pack_frames(animation.frames, animation.delays_ms);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        encode_ms += spent.count();
        const Played played = play_back(stream, animation);
        if (!played.exact) {
            std::printf("%s: the packed animation does not play back its frames\n", animation.name.c_str());
            exact = false;
        }
        // Turns the average back into a total for one playing, so that the final figure is an
        // average over frames and not over animations.
        decode_us += played.microseconds_a_frame * static_cast<double>(animation.frames.size());
        const double count = static_cast<double>(animation.frames.size());
        const double raw = count * DISPLAY_IMAGE_SIZE;
        std::printf("%-20s %6zu %7.1f %6.1f", animation.name.c_str(), animation.frames.size(),
                    static_cast<double>(stream.size()) / count, raw / static_cast<double>(stream.size()));
        frames_in_all += animation.frames.size();
        packed_in_all += stream.size();
        if (animation.ui_like) {
            // Adding logarithms and taking the exponential of their average gives the geometric
            // mean: ratios of 10 and 40 give 20. No single animation that packs very well can
            // dominate it as it would a plain average.
            log_ui_ratio += std::log(raw / static_cast<double>(stream.size()));
            ++ui_count;
        }
        for (std::size_t p = 0; p < peers.size(); ++p) {
            std::size_t bytes = 0;
            // Both start dark, as a cleared display would. They live outside the frame loop
            // because some peers encode only what changed since the previous frame and decode on
            // top of it.
            DisplayImage previous{};
            DisplayImage decoded{};
            for (const DisplayImage& frame : animation.frames) {
                const Bytes encoded = peers[p].encode(previous, frame);
                peers[p].decode(encoded, decoded);
                // A mismatch is reported and remembered, but the run goes on, so the table is
                // still completed.
                if (decoded != frame) {
                    std::printf("\n%s: %s does not decode back\n", animation.name.c_str(), peers[p].name);
                    exact = false;
                }
                bytes += encoded.size();
                previous = frame;
            }
            peer_in_all[p] += bytes;
            std::printf(" %14.1f %7.1f", static_cast<double>(bytes) / count, raw / static_cast<double>(bytes));
            if (animation.ui_like) {
                log_ui_peer_ratio[p] += std::log(raw / static_cast<double>(bytes));
            }
        }
        std::printf("\n");
    }

    const double frames = static_cast<double>(frames_in_all);
    const double packed_a_frame = static_cast<double>(packed_in_all) / frames;
    std::printf("%-20s %6zu %7.1f %6.1f", "all", frames_in_all, packed_a_frame,
                frames * DISPLAY_IMAGE_SIZE / static_cast<double>(packed_in_all));
    std::size_t best_peer = 0;
    for (std::size_t p = 0; p < peers.size(); ++p) {
        std::printf(" %14.1f %7.1f", static_cast<double>(peer_in_all[p]) / frames,
                    frames * DISPLAY_IMAGE_SIZE / static_cast<double>(peer_in_all[p]));
        // A tie keeps the earlier peer. Starting at index 0 requires at least one peer.
        if (peer_in_all[p] < peer_in_all[best_peer]) {
            best_peer = p;
        }
    }
    // Needs at least one UI-like animation in the corpus, or this would divide by zero.
    const double ui_ratio = std::exp(log_ui_ratio / static_cast<double>(ui_count));
    std::printf("\n%-20s %6s %14.1f", "UI-like geo. mean", "", ui_ratio);
    for (std::size_t p = 0; p < peers.size(); ++p) {
        std::printf(" %22.1f", std::exp(log_ui_peer_ratio[p] / static_cast<double>(ui_count)));
    }
    (void)log_ui_peer_ratio_best;
    // How many times the packed size the best peer needs: 1.8 means it takes 1.8 bytes for each
    // packed byte.
    const double gain = static_cast<double>(peer_in_all[best_peer]) / static_cast<double>(packed_in_all);
    std::printf("\n\npacking: %.1f ms a frame; playing on this host: %.2f us a frame\n", encode_ms / frames,
                decode_us / frames);

    bool met = true;
    // Prints the outcome and keeps any miss, so a later goal that is met cannot hide it and all
    // goals are still shown.
    auto goal = [&](const char* what, bool kept) {
        std::printf("%-64s %s\n", what, kept ? "met" : "MISSED");
        met = met && kept;
    };
    char line[128];
    std::snprintf(line, sizeof line, "at most %.0f bytes a frame over the corpus: %.1f", MOST_BYTES_A_FRAME,
                  packed_a_frame);
    goal(line, packed_a_frame <= MOST_BYTES_A_FRAME);
    std::snprintf(line, sizeof line, "at least %.1f times fewer bytes than the best peer (%s): %.2f",
                  LEAST_GAIN_OVER_BEST_PEER, peers[best_peer].name, gain);
    goal(line, gain >= LEAST_GAIN_OVER_BEST_PEER);
    std::snprintf(line, sizeof line, "geometric mean ratio at least %.0f on UI-like animations: %.1f", LEAST_UI_RATIO,
                  ui_ratio);
    goal(line, ui_ratio >= LEAST_UI_RATIO);
    goal("every encoding decodes back to its frames", exact);
    // The exit status lets a script or build step fail on a missed goal.
    return met ? 0 : 1;
}

// zlib stream decompression, one call at a time, that takes and gives bytes
// exactly as zlib's inflate() does with Z_NO_FLUSH: it pulls input only as
// far as the codes it decodes need, goes on decoding the next code when the
// output is full (so an error or the end of the stream right after the last
// byte wanted is seen in that call), refuses a distance beyond what this call
// wrote plus the window the stream's header names, and checks the Adler-32
// trailer. The PNG reader drives it as libpng drives zlib, so that a damaged
// stream is refused, or passed, where libpng's is.
//
// No heap: the state, a 32 KiB history and the code tables live in the object
// (some 36 KiB). Integer only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pixfold {

// A canonical Huffman code for decoding with bits taken from the low end of
// the stream: a table of the codes up to FAST_BITS long, and the counts and
// symbols for the longer ones.
struct HuffmanCode {
    static constexpr unsigned FAST_BITS = 9;
    static constexpr unsigned MAX_BITS = 15;
    // length << 9 | symbol for a code up to FAST_BITS long; LONG where the
    // code is longer; INVALID where no code starts (only the incomplete codes
    // deflate allows have such places: one 1-bit code, or none at all).
    static constexpr std::uint16_t LONG = 0;
    static constexpr std::uint16_t INVALID = 0xFFFF;
    std::array<std::uint16_t, 1U << FAST_BITS> fast{};
    std::array<std::uint16_t, MAX_BITS + 1> count{};
    std::array<std::uint16_t, 320> symbols{};
};

class Inflater {
public:
    enum class Result : std::uint8_t {
        more,        // went as far as the input or the output let it (zlib's Z_OK)
        stream_end,  // the stream ended, its check matched (Z_STREAM_END)
        failed,      // damaged; message() says how, in zlib's words
    };
    struct Step {
        Result result;
        std::size_t consumed;  // input bytes taken
        std::size_t produced;  // output bytes written
    };

    // Decompresses from `input` into `output`, as one call of inflate().
    Step inflate(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
    [[nodiscard]] const char* message() const { return message_; }

private:
    enum class Mode : std::uint8_t {
        header, dictionary_id, dictionary, block_type, stored_lengths, stored_copy, table_sizes,
        code_length_lengths, code_lengths, length_code, length_extra, distance_code, distance_extra,
        match, literal, check, done, bad,
    };

    bool need(unsigned count);
    void drop(unsigned count);
    [[nodiscard]] unsigned peek(unsigned count) const { return static_cast<unsigned>(hold_ & ((1U << count) - 1)); }
    // The next code's symbol and length, without taking its bits; false
    // when the input ends first. An invalid code gives symbol INVALID_SYMBOL.
    bool decode(const HuffmanCode& code, unsigned& symbol, unsigned& length);
    void fail(const char* message);
    void put(std::uint8_t byte);
    void sum_output();
    bool step();
    bool read_header();
    bool read_dictionary_id();
    bool read_block_type();
    bool read_stored_lengths();
    bool copy_stored();
    bool read_table_sizes();
    bool read_code_length_lengths();
    bool read_code_lengths();
    bool read_repeat(unsigned symbol, unsigned length, unsigned total);
    bool read_length_code();
    bool read_distance_code();
    bool read_extra(std::uint32_t& value, Mode next);
    bool copy_match();
    bool put_literal();
    bool read_check();

    static constexpr unsigned INVALID_SYMBOL = 0xFFFF;
    static constexpr std::size_t HISTORY_SIZE = 32768;

    Mode mode_ = Mode::header;
    const char* message_ = nullptr;
    // Input and output of the call under way.
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint8_t* out_ = nullptr;
    const std::uint8_t* summed_ = nullptr;  // the first output byte not yet in the Adler-32
    std::size_t left_ = 0;
    std::size_t written_ = 0;  // in this call
    std::uint64_t hold_ = 0;
    unsigned bits_ = 0;

    bool last_block_ = false;
    std::uint32_t window_size_ = 0;    // from the header
    std::uint32_t window_filled_ = 0;  // zlib's whave: output of earlier calls, at most window_size_
    std::uint32_t length_ = 0;         // stored bytes left, or the match's length
    std::uint32_t distance_ = 0;
    unsigned extra_ = 0;
    unsigned code_count_ = 0;
    unsigned literal_count_ = 0;
    unsigned distance_count_ = 0;
    unsigned lengths_have_ = 0;
    std::array<std::uint8_t, 320> lengths_{};
    HuffmanCode length_codes_;  // literal/length, or the code lengths' code while the header is read
    HuffmanCode distance_codes_;

    // Adler-32 of the output, its two sums (set going by the header, so that
    // a fresh object is all zeros and costs a module nothing to hold).
    std::uint32_t adler_a_ = 0;
    std::uint32_t adler_b_ = 0;
    std::array<std::uint8_t, HISTORY_SIZE> history_{};
    std::size_t history_at_ = 0;
};

}  // namespace pixfold

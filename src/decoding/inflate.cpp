#include "inflate.hpp"

#include <algorithm>

// Indices into the code tables, lengths and history come from the stream but
// are each bounded where they are made (a symbol by its table, a length
// count by the header's checked sizes, a history place by its mask).
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

constexpr std::array<std::uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DISTANCE_BASE = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                         33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DISTANCE_EXTRA = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths' code lengths.
constexpr std::array<std::uint8_t, 19> CODE_LENGTH_ORDER = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr std::uint32_t ADLER_MODULUS = 65521;

// The table of short codes, indexed by the next bits of the stream, which
// hold a code's first bit lowest.
void fill_fast_table(HuffmanCode& code)
{
    unsigned next_code = 0;
    unsigned index = 0;
    for (unsigned length = 1; length <= HuffmanCode::MAX_BITS; ++length) {
        for (unsigned n = 0; n < code.count[length]; ++n, ++index, ++next_code) {
            unsigned reversed = 0;
            for (unsigned bit = 0; bit < length; ++bit) {
                reversed |= ((next_code >> bit) & 1U) << (length - 1 - bit);
            }
            if (length > HuffmanCode::FAST_BITS) {
                code.fast[reversed & ((1U << HuffmanCode::FAST_BITS) - 1)] = HuffmanCode::LONG;
                continue;
            }
            const auto entry = static_cast<std::uint16_t>(length << HuffmanCode::FAST_BITS | code.symbols[index]);
            for (unsigned at = reversed; at < code.fast.size(); at += 1U << length) {
                code.fast[at] = entry;
            }
        }
        next_code <<= 1;
    }
}

// Builds `code` from `count` code lengths, with zlib's rules: an
// over-subscribed set is refused, and so is an incomplete one, except one
// single 1-bit code for literals/lengths or distances; no codes at all is
// taken, and every code read from it is then invalid, 1 bit long.
bool build(HuffmanCode& code, const std::uint8_t* lengths, unsigned count, bool code_lengths)
{
    code.count.fill(0);
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        ++code.count[lengths[symbol]];
    }
    code.count[0] = 0;
    unsigned longest = HuffmanCode::MAX_BITS;
    while (longest > 0 && code.count[longest] == 0) {
        --longest;
    }
    code.fast.fill(HuffmanCode::INVALID);
    if (longest == 0) {
        return true;
    }
    int left = 1;
    for (unsigned length = 1; length <= HuffmanCode::MAX_BITS; ++length) {
        left = 2 * left - code.count[length];
        if (left < 0) {
            return false;
        }
    }
    if (left > 0 && (code_lengths || longest != 1)) {
        return false;
    }
    // Symbols sorted by code length, then by value: the canonical order.
    std::array<std::uint16_t, HuffmanCode::MAX_BITS + 2> offsets{};
    for (unsigned length = 1; length <= HuffmanCode::MAX_BITS; ++length) {
        offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + code.count[length]);
    }
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        if (lengths[symbol] != 0) {
            code.symbols[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
        }
    }
    fill_fast_table(code);
    return true;
}

void build_fixed(HuffmanCode& lengths_code, HuffmanCode& distances_code)
{
    std::array<std::uint8_t, 288> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.end(), 8);
    build(lengths_code, lengths.data(), 288, false);
    std::fill(lengths.begin(), lengths.begin() + 32, 5);
    build(distances_code, lengths.data(), 32, false);
}

}  // namespace

bool Inflater::need(unsigned count)
{
    while (bits_ < count) {
        if (next_ == end_) {
            return false;
        }
        hold_ |= std::uint64_t{*next_++} << bits_;
        bits_ += 8;
    }
    return true;
}

void Inflater::drop(unsigned count)
{
    hold_ >>= count;
    bits_ -= count;
}

bool Inflater::decode(const HuffmanCode& code, unsigned& symbol, unsigned& length)
{
    for (;;) {
        const std::uint16_t entry = code.fast[hold_ & ((1U << HuffmanCode::FAST_BITS) - 1)];
        if (entry == HuffmanCode::INVALID) {
            if (bits_ >= 1) {
                symbol = INVALID_SYMBOL;
                length = 1;
                return true;
            }
        } else if (entry != HuffmanCode::LONG) {
            if (static_cast<unsigned>(entry >> HuffmanCode::FAST_BITS) <= bits_) {
                symbol = entry & ((1U << HuffmanCode::FAST_BITS) - 1);
                length = entry >> HuffmanCode::FAST_BITS;
                return true;
            }
        } else {
            // A long code, bit by bit, as far as the bits held go.
            unsigned value = 0;
            unsigned first = 0;
            unsigned index = 0;
            for (unsigned bits = 1; bits <= HuffmanCode::MAX_BITS && bits <= bits_; ++bits) {
                value |= static_cast<unsigned>(hold_ >> (bits - 1)) & 1U;
                const unsigned count = code.count[bits];
                if (value - first < count) {
                    symbol = code.symbols[index + value - first];
                    length = bits;
                    return true;
                }
                index += count;
                first = (first + count) << 1;
                value <<= 1;
            }
        }
        // No code is known yet from the bits held: one more byte.
        if (next_ == end_) {
            return false;
        }
        hold_ |= std::uint64_t{*next_++} << bits_;
        bits_ += 8;
    }
}

void Inflater::fail(const char* message)
{
    message_ = message;
    mode_ = Mode::bad;
}

void Inflater::put(std::uint8_t byte)
{
    *out_++ = byte;
    --left_;
    ++written_;
    history_[history_at_] = byte;
    history_at_ = (history_at_ + 1) & (HISTORY_SIZE - 1);
}

// Adds the output written since the last time to the Adler-32, in runs
// short enough that the sums cannot overflow before they are reduced.
void Inflater::sum_output()
{
    constexpr std::size_t MOST_BEFORE_REDUCING = 5552;
    while (summed_ != out_) {
        const std::size_t run = std::min<std::size_t>(MOST_BEFORE_REDUCING, static_cast<std::size_t>(out_ - summed_));
        for (std::size_t i = 0; i < run; ++i) {
            adler_a_ += *summed_++;
            adler_b_ += adler_a_;
        }
        adler_a_ %= ADLER_MODULUS;
        adler_b_ %= ADLER_MODULUS;
    }
}

// Each mode's step returns false where zlib leaves the call: the input or the
// output runs out. A failure sets Mode::bad and goes on, to leave from there.

bool Inflater::read_header()
{
    if (!need(16)) {
        return false;
    }
    const unsigned check = peek(8) << 8 | static_cast<unsigned>(hold_ >> 8);
    if (check % 31 != 0) {
        fail("incorrect header check");
        return true;
    }
    if (peek(4) != 8) {
        fail("unknown compression method");
        return true;
    }
    drop(4);
    const unsigned window_bits = peek(4) + 8;
    if (window_bits > 15) {
        fail("invalid window size");
        return true;
    }
    window_size_ = 1U << window_bits;
    adler_a_ = 1;
    adler_b_ = 0;
    mode_ = (hold_ & 0x200) != 0 ? Mode::dictionary_id : Mode::block_type;
    hold_ = 0;
    bits_ = 0;
    return true;
}

bool Inflater::read_dictionary_id()
{
    if (!need(32)) {
        return false;
    }
    hold_ = 0;
    bits_ = 0;
    mode_ = Mode::dictionary;
    return true;
}

bool Inflater::read_block_type()
{
    if (last_block_) {
        drop(bits_ & 7);
        mode_ = Mode::check;
        return true;
    }
    if (!need(3)) {
        return false;
    }
    last_block_ = peek(1) != 0;
    drop(1);
    switch (peek(2)) {
    case 0: mode_ = Mode::stored_lengths; break;
    case 1:
        build_fixed(length_codes_, distance_codes_);
        mode_ = Mode::length_code;
        break;
    case 2: mode_ = Mode::table_sizes; break;
    default: fail("invalid block type");
    }
    drop(2);
    return true;
}

bool Inflater::read_stored_lengths()
{
    drop(bits_ & 7);
    if (!need(32)) {
        return false;
    }
    if ((hold_ & 0xFFFF) != ((hold_ >> 16) ^ 0xFFFF)) {
        fail("invalid stored block lengths");
        return true;
    }
    length_ = static_cast<std::uint32_t>(hold_ & 0xFFFF);
    hold_ = 0;
    bits_ = 0;
    mode_ = Mode::stored_copy;
    return true;
}

bool Inflater::copy_stored()
{
    if (length_ == 0) {
        mode_ = Mode::block_type;
        return true;
    }
    const std::size_t copy = std::min({std::size_t{length_}, static_cast<std::size_t>(end_ - next_), left_});
    if (copy == 0) {
        return false;
    }
    for (std::size_t i = 0; i < copy; ++i) {
        put(*next_++);
    }
    length_ -= static_cast<std::uint32_t>(copy);
    return true;
}

bool Inflater::read_table_sizes()
{
    if (!need(14)) {
        return false;
    }
    literal_count_ = peek(5) + 257;
    drop(5);
    distance_count_ = peek(5) + 1;
    drop(5);
    code_count_ = peek(4) + 4;
    drop(4);
    if (literal_count_ > 286 || distance_count_ > 30) {
        fail("too many length or distance symbols");
        return true;
    }
    lengths_have_ = 0;
    mode_ = Mode::code_length_lengths;
    return true;
}

bool Inflater::read_code_length_lengths()
{
    while (lengths_have_ < code_count_) {
        if (!need(3)) {
            return false;
        }
        lengths_[CODE_LENGTH_ORDER[lengths_have_++]] = static_cast<std::uint8_t>(peek(3));
        drop(3);
    }
    while (lengths_have_ < CODE_LENGTH_ORDER.size()) {
        lengths_[CODE_LENGTH_ORDER[lengths_have_++]] = 0;
    }
    if (!build(length_codes_, lengths_.data(), 19, true)) {
        fail("invalid code lengths set");
        return true;
    }
    lengths_have_ = 0;
    mode_ = Mode::code_lengths;
    return true;
}

// Symbols 16, 17 and 18 of the code lengths' code: the last length again, or
// zeros, as many times as the extra bits say.
bool Inflater::read_repeat(unsigned symbol, unsigned length, unsigned total)
{
    const unsigned extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
    if (!need(length + extra)) {
        return false;
    }
    drop(length);
    if (symbol == 16 && lengths_have_ == 0) {
        fail("invalid bit length repeat");
        return true;
    }
    const std::uint8_t value = symbol == 16 ? lengths_[lengths_have_ - 1] : 0;
    const unsigned repeat = (symbol == 18 ? 11 : 3) + peek(extra);
    drop(extra);
    if (lengths_have_ + repeat > total) {
        fail("invalid bit length repeat");
        return true;
    }
    for (unsigned i = 0; i < repeat; ++i) {
        lengths_[lengths_have_++] = value;
    }
    return true;
}

bool Inflater::read_code_lengths()
{
    const unsigned total = literal_count_ + distance_count_;
    while (lengths_have_ < total) {
        unsigned symbol = 0;
        unsigned length = 0;
        if (!decode(length_codes_, symbol, length)) {
            return false;
        }
        if (symbol == INVALID_SYMBOL) {
            symbol = 0;  // a code of no codes reads as length 0, 1 bit, as zlib's table does
        }
        if (symbol < 16) {
            drop(length);
            lengths_[lengths_have_++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        if (!read_repeat(symbol, length, total)) {
            return false;
        }
        if (mode_ == Mode::bad) {
            return true;
        }
    }
    if (lengths_[256] == 0) {
        fail("invalid code -- missing end-of-block");
    } else if (!build(length_codes_, lengths_.data(), literal_count_, false)) {
        fail("invalid literal/lengths set");
    } else if (!build(distance_codes_, lengths_.data() + literal_count_, distance_count_, false)) {
        fail("invalid distances set");
    } else {
        mode_ = Mode::length_code;
    }
    return true;
}

bool Inflater::read_length_code()
{
    // Literals are written as they come, while there is room, without a
    // step each: zlib's stops are the same.
    for (;;) {
        unsigned symbol = 0;
        unsigned length = 0;
        if (!decode(length_codes_, symbol, length)) {
            return false;
        }
        drop(length);
        if (symbol < 256 && left_ != 0) {
            put(static_cast<std::uint8_t>(symbol));
            continue;
        }
        if (symbol < 256) {
            length_ = symbol;
            mode_ = Mode::literal;
        } else if (symbol == 256) {
            mode_ = Mode::block_type;
        } else if (symbol > 285) {  // 286, 287 or no code at all
            fail("invalid literal/length code");
        } else {
            length_ = LENGTH_BASE[symbol - 257];
            extra_ = LENGTH_EXTRA[symbol - 257];
            mode_ = Mode::length_extra;
        }
        return true;
    }
}

bool Inflater::read_distance_code()
{
    unsigned symbol = 0;
    unsigned length = 0;
    if (!decode(distance_codes_, symbol, length)) {
        return false;
    }
    drop(length);
    if (symbol >= DISTANCE_BASE.size()) {
        fail("invalid distance code");
        return true;
    }
    distance_ = DISTANCE_BASE[symbol];
    extra_ = DISTANCE_EXTRA[symbol];
    mode_ = Mode::distance_extra;
    return true;
}

// The extra bits after a length or a distance code, added to `value`.
bool Inflater::read_extra(std::uint32_t& value, Mode next)
{
    if (!need(extra_)) {
        return false;
    }
    value += peek(extra_);
    drop(extra_);
    mode_ = next;
    return true;
}

bool Inflater::copy_match()
{
    if (left_ == 0) {
        return false;
    }
    // zlib reaches back over what this call wrote and then the window it
    // kept from earlier calls, no further.
    if (distance_ > written_ && distance_ - written_ > window_filled_) {
        fail("invalid distance too far back");
        return true;
    }
    const std::size_t copy = std::min(std::size_t{length_}, left_);
    for (std::size_t i = 0; i < copy; ++i) {
        put(history_[(history_at_ - distance_) & (HISTORY_SIZE - 1)]);
    }
    length_ -= static_cast<std::uint32_t>(copy);
    if (length_ == 0) {
        mode_ = Mode::length_code;
    }
    return true;
}

bool Inflater::put_literal()
{
    if (left_ == 0) {
        return false;
    }
    put(static_cast<std::uint8_t>(length_));
    mode_ = Mode::length_code;
    return true;
}

bool Inflater::read_check()
{
    if (!need(32)) {
        return false;
    }
    sum_output();
    const auto stored = static_cast<std::uint32_t>(hold_);
    const std::uint32_t expected =
        (stored >> 24) | ((stored >> 8) & 0xFF00) | ((stored << 8) & 0xFF0000) | (stored << 24);
    hold_ = 0;
    bits_ = 0;
    if (expected != (adler_b_ << 16 | adler_a_)) {
        fail("incorrect data check");
        return true;
    }
    mode_ = Mode::done;
    return true;
}

bool Inflater::step()
{
    switch (mode_) {
    case Mode::header: return read_header();
    case Mode::dictionary_id: return read_dictionary_id();
    case Mode::block_type: return read_block_type();
    case Mode::stored_lengths: return read_stored_lengths();
    case Mode::stored_copy: return copy_stored();
    case Mode::table_sizes: return read_table_sizes();
    case Mode::code_length_lengths: return read_code_length_lengths();
    case Mode::code_lengths: return read_code_lengths();
    case Mode::length_code: return read_length_code();
    case Mode::length_extra: return read_extra(length_, Mode::distance_code);
    case Mode::distance_code: return read_distance_code();
    case Mode::distance_extra: return read_extra(distance_, Mode::match);
    case Mode::match: return copy_match();
    case Mode::literal: return put_literal();
    case Mode::check: return read_check();
    case Mode::dictionary:
    case Mode::done:
    case Mode::bad: return false;
    }
    return false;
}

Inflater::Step Inflater::inflate(std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    next_ = input.data();
    end_ = input.data() + input.size();
    out_ = output.data();
    summed_ = out_;
    left_ = output.size();
    written_ = 0;
    while (step()) {
    }
    sum_output();
    const auto consumed = static_cast<std::size_t>(next_ - input.data());
    Result result = Result::more;
    if (mode_ == Mode::done) {
        result = Result::stream_end;
    } else if (mode_ == Mode::bad) {
        result = Result::failed;
    } else if (mode_ == Mode::dictionary) {
        // A PNG stream has no preset dictionary to give: zlib asks for one,
        // which libpng takes as damage.
        message_ = "missing LZ dictionary";
        return {Result::failed, consumed, 0};
    }
    window_filled_ = static_cast<std::uint32_t>(std::min<std::size_t>(window_filled_ + written_, window_size_));
    if (result == Result::more && consumed == 0 && written_ == 0) {
        // zlib's Z_BUF_ERROR, no progress possible, which libpng names so.
        message_ = "truncated";
        result = Result::failed;
    }
    return {result, consumed, written_};
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

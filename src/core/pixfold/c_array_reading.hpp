// Frames read back from text: the bytes of a C array's initialisers or of a
// hex dump, as people keep frames in their firmware, pixprep's and the
// page's headers and pixfold_add_frames' C file among them. No I/O and no
// heap: the bytes go into room the caller gives, and the text comes in parts
// of any size, so a file need not be held whole. Time is in proportion to
// the text and memory fixed, whatever the text holds (no end of a comment,
// digits without end, a gigabyte of commas).
//
// What is read:
//
// - C text, whose first word is not a number: the bytes are those of every
//   initialiser, in order, each an `= {` ... `}` (or `] {` ... `}` as C++
//   writes it, or a `{` that begins the text), nested braces included.
//   Everything else is passed over: declarations (`static const unsigned
//   char x[] PROGMEM`, `uint8_t`, `[2048]`), other braces (`extern "C" {`),
//   lines that begin with `#` (every branch of an `#if` is read), comments
//   and literals. An item is a number by C's rules (`0x1f`, `0b101`, `31`,
//   octal `037`, suffixes such as `U`) from 0 to 255, or a string literal,
//   whose characters and escapes are bytes without the final NUL (as an
//   array that each string fills exactly holds them). An initialiser that
//   holds names alone (an array of pointers to the frames) gives nothing.
// - A hex dump, whose first word is a number: every number in the text is
//   hex, `0x` or not, each `0x` number one byte and each run of hex digits
//   without it two digits a byte (`xxd -p`); commas, blanks, comments and
//   `#` lines may stand between them, nothing else.
//
// Anything else is refused where it is found, with its line and its text:
// the first thing in an initialiser or a dump that is not a byte (`0x1ff`,
// `'A'`, a name among numbers, an odd run of hex digits), a comment or an
// initialiser that is not closed, a string literal that a line end cuts.
// A text that reads is also refused when its bytes are no whole number of
// frames, or more than the room holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pixfold {

enum class CArrayStatus : std::uint8_t {
    ok,
    not_a_byte,              // `found`, at `line`, is not a byte
    comment_not_closed,      // the /* at `line` has no */
    string_not_closed,       // the string literal at `line` ends with its line
    initialiser_not_closed,  // the { at `line` has no }
    no_bytes,                // no initialiser and no hex dump, or only empty ones
    not_whole_frames,        // `bytes` is not a whole number of DISPLAY_IMAGE_SIZE frames
    too_many_bytes,          // `bytes` is more than the room holds
};

struct CArrayResult {
    CArrayStatus status = CArrayStatus::ok;
    std::uint64_t line = 0;   // from 1, for the first four faults
    std::uint64_t bytes = 0;  // the bytes read, all of them, even past the room
    // The text found, for not_a_byte: at most FOUND_SHOWN of its characters,
    // then "..." where it goes on, NUL-terminated; bytes outside printable
    // ASCII as \xHH.
    static constexpr std::size_t FOUND_SHOWN = 24;
    std::array<char, 4 * FOUND_SHOWN + 4> found{};
};

class CArrayReader {
public:
    // The bytes go into `room`, from its start, as they are read.
    constexpr explicit CArrayReader(std::span<std::uint8_t> room) : room_(room) {}

    // The next part of the text; false once a fault has been found, when the
    // rest of the text need not be given.
    bool read(std::span<const std::uint8_t> text);

    // The text has ended. The room holds result.bytes bytes when the status
    // is ok.
    CArrayResult finish();

private:
    enum class Mode : std::uint8_t { undecided, c_text, dump };
    enum class Lex : std::uint8_t {
        normal,
        slash,
        line_comment,
        block_comment,
        string,
        escape,
        octal_escape,
        hex_escape,
        skipped_literal,
        skipped_escape,
        word,
    };
    enum class Last : std::uint8_t { start, opens, other };  // before a `{`: nothing, `=` or `]`, or else

    bool byte_order_mark(std::uint8_t c);
    bool passed_over(std::uint8_t c, bool spliced);
    void step(std::uint8_t c);
    void normal(std::uint8_t c, bool spliced);
    void punctuation(std::uint8_t c);
    void string_character(std::uint8_t c);
    bool escape_character(std::uint8_t c);
    void reset_word();
    void start_word(std::uint8_t c);
    std::uint64_t take_word_character(std::uint8_t c);
    void add_to_word(std::uint8_t c);
    void read_word_character(std::uint8_t c, std::uint64_t at);
    void read_dump_character(std::uint8_t c, std::uint64_t at);
    void read_number_character(std::uint8_t c, std::uint64_t at);
    void decide_mode();
    void end_word();
    void end_number();
    void byte_item();
    void name_item();
    void put(unsigned value);
    void show(std::uint8_t c);
    void fail(CArrayStatus status, std::uint64_t line);
    void fail_not_a_byte(std::uint64_t line);
    void begin_shown();
    void shown_text(std::array<char, sizeof(CArrayResult::found)>& text) const;
    [[nodiscard]] bool in_initialiser() const { return depth_ != 0; }

    std::span<std::uint8_t> room_;
    std::uint64_t count_ = 0;
    std::uint64_t line_ = 1;
    CArrayResult fault_;
    bool failed_ = false;

    Mode mode_ = Mode::undecided;
    Lex lex_ = Lex::normal;
    Last last_ = Last::start;
    bool line_start_ = true;
    bool directive_ = false;
    bool splice_ = false;  // the last character was a backslash, which joins the next line to its own
    bool star_ = false;    // in a block comment, the last character was *
    std::uint8_t quote_ = 0;  // that ends the literal passed over
    std::uint32_t bom_ = 0;
    std::uint64_t opened_line_ = 0;  // of the comment, string or outermost initialiser open
    std::uint64_t depth_ = 0;

    // The initialiser's items so far: bytes, and the first name.
    bool bytes_given_ = false;
    bool name_given_ = false;
    std::uint64_t name_line_ = 0;
    std::array<char, sizeof(CArrayResult::found)> name_{};

    // The word (a run of letters, digits, _ and .) or escape read so far.
    static constexpr std::size_t WORD_KEPT = 64;
    std::array<char, WORD_KEPT> word_{};
    std::uint64_t word_length_ = 0;
    std::uint64_t word_line_ = 0;
    std::array<char, sizeof(CArrayResult::found)> shown_{};
    std::size_t shown_length_ = 0;
    std::size_t shown_characters_ = 0;
    bool shown_cut_ = false;

    // A number's reading: its base, digits, value (held at 256 once past a
    // byte), suffix, and whether it has gone wrong.
    bool number_ = false;      // a C number, or a hex dump's 0x number
    bool hex_run_ = false;     // a hex dump's run of digits
    bool bad_ = false;
    unsigned base_ = 10;
    std::uint64_t digits_ = 0;
    unsigned value_ = 0;
    std::array<char, 3> suffix_{};
    std::size_t suffix_length_ = 0;
    bool suffix_too_long_ = false;
    bool half_ = false;  // a hex run's odd digit waits for its pair
};

// What a result other than ok says, as the front ends word it, NUL-terminated:
// "line 3: `0xZZ` is not a byte", "line 2: the comment begun here is not
// closed", "line 2: the string begun here is not closed on its line", "line
// 2: the { begun here is not closed", "holds no C array or hex dump of
// frames", "holds 2047 bytes, not a whole number of 2048-byte frames",
// "holds 4097 frames, more than 4096" (the room's frames).
using CArrayFaultText = std::array<char, 160>;
CArrayFaultText c_array_fault_text(const CArrayResult& result, std::uint64_t room_frames);

// Whether a file's first bytes could begin such a text: there are some, and
// none of them is a control character but a tab, line end, vertical tab or
// form feed. A picture's signature always holds one.
bool starts_as_text(std::span<const std::uint8_t> head);

}  // namespace pixfold

#include "pixfold/c_array_reading.hpp"

#include <algorithm>
#include <string_view>

#include "pixfold/layout.hpp"

// The fixed arrays of the reader are indexed by counts that are held below
// their sizes where they grow (the word kept, the text shown, the suffix).
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

constexpr std::array<std::uint8_t, 3> BYTE_ORDER_MARK = {0xef, 0xbb, 0xbf};
constexpr unsigned PAST_A_BYTE = 256;

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

bool is_letter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_word_character(std::uint8_t c) { return is_digit(c) || is_letter(c) || c == '_' || c == '.'; }

// The digit's value, or 16 where it is no hex digit.
unsigned hex_value(std::uint8_t c)
{
    if (is_digit(c)) {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return 16;
}

bool is_blank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One value times the base plus a digit, held at PAST_A_BYTE, so that
// digits without end cannot overflow it.
unsigned grown(unsigned value, unsigned base, unsigned digit)
{
    const unsigned next = value * base + digit;
    return next < PAST_A_BYTE ? next : PAST_A_BYTE;
}

// C's integer suffixes: u or U before or after l, L, ll or LL, or alone.
bool is_integer_suffix(const char* suffix, std::size_t length)
{
    const auto is_u = [](char c) { return c == 'u' || c == 'U'; };
    if (length != 0 && is_u(suffix[0])) {
        ++suffix;
        --length;
    } else if (length != 0 && is_u(suffix[length - 1])) {
        --length;
    }
    // l or L, once or twice the same.
    return length == 0 || (!is_u(suffix[0]) && (length == 1 || (length == 2 && suffix[1] == suffix[0])));
}

// The value of a simple escape's letter, or PAST_A_BYTE where it is none.
unsigned simple_escape(std::uint8_t c)
{
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'v': return '\v';
    case '\\': return '\\';
    case '"': return '"';
    case '\'': return '\'';
    case '?': return '?';
    default: return PAST_A_BYTE;
    }
}

}  // namespace

namespace {

// Text appended to a fixed buffer, cut where it is full.
class FaultWriter {
public:
    explicit FaultWriter(CArrayFaultText& text) : text_(text) {}
    FaultWriter& operator<<(const char* words)
    {
        for (; *words != '\0'; ++words) {
            if (at_ + 1 < text_.size()) {
                text_[at_++] = *words;
            }
        }
        text_[at_] = '\0';
        return *this;
    }
    FaultWriter& operator<<(std::uint64_t number)
    {
        std::array<char, 20> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        std::array<char, 21> text{};
        for (std::size_t at = 0; at < count; ++at) {
            text[at] = digits[count - 1 - at];
        }
        return *this << text.data();
    }

private:
    CArrayFaultText& text_;
    std::size_t at_ = 0;
};

}  // namespace

CArrayFaultText c_array_fault_text(const CArrayResult& result, std::uint64_t room_frames)
{
    CArrayFaultText text{};
    FaultWriter writer(text);
    const char* at_line = nullptr;  // the words after "line <n>: ", where a fault has its line
    switch (result.status) {
    case CArrayStatus::ok: break;
    case CArrayStatus::not_a_byte:
        writer << "line " << result.line << ": `" << result.found.data() << "` is not a byte";
        break;
    case CArrayStatus::comment_not_closed: at_line = "the comment begun here is not closed"; break;
    case CArrayStatus::string_not_closed: at_line = "the string begun here is not closed on its line"; break;
    case CArrayStatus::initialiser_not_closed: at_line = "the { begun here is not closed"; break;
    case CArrayStatus::no_bytes: writer << "holds no C array or hex dump of frames"; break;
    case CArrayStatus::not_whole_frames:
        writer << "holds " << result.bytes << " bytes, not a whole number of " << std::uint64_t{DISPLAY_IMAGE_SIZE}
               << "-byte frames";
        break;
    case CArrayStatus::too_many_bytes:
        writer << "holds " << result.bytes / DISPLAY_IMAGE_SIZE << " frames, more than " << room_frames;
        break;
    }
    if (at_line != nullptr) {
        writer << "line " << result.line << ": " << at_line;
    }
    return text;
}

bool starts_as_text(std::span<const std::uint8_t> head)
{
    return !head.empty() && std::all_of(head.begin(), head.end(), [](std::uint8_t c) {
        return (c >= 0x20 || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') && c != 0x7f;
    });
}

bool CArrayReader::read(std::span<const std::uint8_t> text)
{
    for (const std::uint8_t c : text) {
        if (failed_) {
            return false;
        }
        step(c);
    }
    return !failed_;
}

CArrayResult CArrayReader::finish()
{
    if (!failed_) {
        switch (lex_) {
        case Lex::slash: punctuation('/'); break;
        case Lex::word: end_word(); break;
        case Lex::block_comment: fail(CArrayStatus::comment_not_closed, opened_line_); break;
        case Lex::string:
        case Lex::escape:
        case Lex::octal_escape:
        case Lex::hex_escape: fail(CArrayStatus::string_not_closed, opened_line_); break;
        case Lex::normal:
        case Lex::line_comment:
        case Lex::skipped_literal:
        case Lex::skipped_escape: break;
        }
        lex_ = Lex::normal;
    }
    if (!failed_ && in_initialiser()) {
        fail(CArrayStatus::initialiser_not_closed, opened_line_);
    }
    if (failed_) {
        fault_.bytes = count_;
        return fault_;
    }
    CArrayResult result;
    result.bytes = count_;
    if (count_ == 0) {
        result.status = CArrayStatus::no_bytes;
    } else if (count_ % DISPLAY_IMAGE_SIZE != 0) {
        result.status = CArrayStatus::not_whole_frames;
    } else if (count_ > room_.size()) {
        result.status = CArrayStatus::too_many_bytes;
    }
    return result;
}

void CArrayReader::fail(CArrayStatus status, std::uint64_t line)
{
    failed_ = true;
    fault_.status = status;
    fault_.line = line;
}

// A UTF-8 byte order mark, as some editors begin a file, is no text: true
// where `c` is one of its bytes at the text's start.
bool CArrayReader::byte_order_mark(std::uint8_t c)
{
    if (bom_ == BYTE_ORDER_MARK.size()) {
        return false;
    }
    if (count_ == 0 && line_ == 1 && lex_ == Lex::normal && last_ == Last::start && mode_ == Mode::undecided &&
        c == BYTE_ORDER_MARK[bom_]) {
        ++bom_;
        return true;
    }
    bom_ = BYTE_ORDER_MARK.size();
    return false;
}

// The comments, and the literals outside the bytes, which are read only so
// that a brace or a comment's start inside one counts for nothing: true where
// `c` is taken, false where it ends a literal's line and is read as any
// character is.
bool CArrayReader::passed_over(std::uint8_t c, bool spliced)
{
    switch (lex_) {
    case Lex::line_comment:
        if (c == '\n') {
            ++line_;
            if (!spliced) {
                lex_ = Lex::normal;
                line_start_ = true;
                directive_ = false;
            }
        }
        return true;
    case Lex::block_comment:
        if (c == '/' && star_) {
            lex_ = Lex::normal;
        }
        star_ = c == '*';
        if (c == '\n') {
            ++line_;
        }
        return true;
    case Lex::skipped_literal:
        if (c == '\\') {
            lex_ = Lex::skipped_escape;
            return true;
        }
        if (c == quote_) {
            lex_ = Lex::normal;
            return true;
        }
        if (c != '\n') {
            return true;
        }
        lex_ = Lex::normal;  // a line end ends it
        return false;
    case Lex::skipped_escape:
        lex_ = Lex::skipped_literal;
        if (c == '\n') {
            ++line_;
        }
        return true;
    default: return false;
    }
}

void CArrayReader::step(std::uint8_t c)
{
    if (byte_order_mark(c)) {
        return;
    }
    const bool spliced = splice_;
    if (c != '\r') {
        splice_ = c == '\\';
    }
    switch (lex_) {
    case Lex::normal: break;
    case Lex::slash:
        lex_ = Lex::normal;
        if (c == '/') {
            lex_ = Lex::line_comment;
            return;
        }
        if (c == '*') {
            lex_ = Lex::block_comment;
            opened_line_ = line_;
            star_ = false;
            return;
        }
        punctuation('/');
        if (failed_) {
            return;
        }
        break;
    case Lex::line_comment:
    case Lex::block_comment:
    case Lex::skipped_literal:
    case Lex::skipped_escape:
        if (passed_over(c, spliced)) {
            return;
        }
        break;
    case Lex::string:
    case Lex::escape:
    case Lex::octal_escape:
    case Lex::hex_escape: string_character(c); return;
    case Lex::word:
        if (is_word_character(c)) {
            add_to_word(c);
            return;
        }
        end_word();
        lex_ = Lex::normal;
        if (failed_) {
            return;
        }
        break;
    }
    normal(c, spliced);
}

void CArrayReader::normal(std::uint8_t c, bool spliced)
{
    if (c == '\n') {
        ++line_;
        // A backslash at a line's end joins the next line to a directive.
        if (!spliced) {
            directive_ = false;
            line_start_ = true;
        }
        return;
    }
    if (is_blank(c) || c == '\\') {
        return;
    }
    if (c == '/') {
        lex_ = Lex::slash;
        return;
    }
    const bool line_start = line_start_;
    line_start_ = false;
    if (c == '#' && line_start) {
        directive_ = true;
        return;
    }
    if (directive_) {
        // Its words and signs count for nothing, but a literal in it is
        // read as one, so that a comment's start inside does not count.
        if (c == '"' || c == '\'') {
            quote_ = c;
            lex_ = Lex::skipped_literal;
        }
        return;
    }
    if (is_word_character(c)) {
        start_word(c);
        return;
    }
    if (c == '"' && in_initialiser()) {
        byte_item();
        if (failed_) {
            return;
        }
        opened_line_ = line_;
        lex_ = Lex::string;
        return;
    }
    if ((c == '"' || c == '\'') && !in_initialiser() && mode_ != Mode::dump) {
        mode_ = Mode::c_text;
        last_ = Last::other;
        quote_ = c;
        lex_ = Lex::skipped_literal;
        return;
    }
    punctuation(c);
}

void CArrayReader::punctuation(std::uint8_t c)
{
    if (mode_ == Mode::undecided) {
        mode_ = Mode::c_text;
    }
    if (mode_ == Mode::dump) {
        if (c != ',') {
            word_line_ = line_;
            begin_shown();
            show(c);
            fail_not_a_byte(word_line_);
        }
        return;
    }
    if (in_initialiser()) {
        if (c == '{') {
            ++depth_;
        } else if (c == '}') {
            if (--depth_ == 0) {
                bytes_given_ = false;
                name_given_ = false;
                last_ = Last::other;
            }
        } else if (c != ',') {
            word_line_ = line_;
            begin_shown();
            show(c);
            fail_not_a_byte(word_line_);
        }
        return;
    }
    if (c == '{' && last_ != Last::other) {
        depth_ = 1;
        opened_line_ = line_;
        return;
    }
    last_ = c == '=' || c == ']' ? Last::opens : Last::other;
}

void CArrayReader::string_character(std::uint8_t c)
{
    // An escape's end is the string's next character: read again as that.
    while (escape_character(c)) {
    }
}

// Reads `c` in a string literal; true where an escape ended before it, and
// it is to be read again as the string's.
bool CArrayReader::escape_character(std::uint8_t c)
{
    switch (lex_) {
    case Lex::string:
        if (c == '"') {
            lex_ = Lex::normal;
        } else if (c == '\\') {
            lex_ = Lex::escape;
        } else if (c == '\n') {
            fail(CArrayStatus::string_not_closed, opened_line_);
        } else {
            put(c);
        }
        return false;
    case Lex::escape:
        begin_shown();
        word_line_ = line_;
        show('\\');
        show(c);
        if (c >= '0' && c <= '7') {
            lex_ = Lex::octal_escape;
            value_ = static_cast<unsigned>(c - '0');
            digits_ = 1;
        } else if (c == 'x') {
            lex_ = Lex::hex_escape;
            value_ = 0;
            digits_ = 0;
        } else if (c == '\r') {
            return false;  // a line end of two characters, which may follow
        } else if (c == '\n') {
            // A backslash at a line's end joins the lines.
            ++line_;
            lex_ = Lex::string;
        } else if (simple_escape(c) != PAST_A_BYTE) {
            put(simple_escape(c));
            lex_ = Lex::string;
        } else {
            fail_not_a_byte(word_line_);
        }
        return false;
    case Lex::octal_escape:
        if (c >= '0' && c <= '7' && digits_ < 3) {
            show(c);
            value_ = value_ * 8 + static_cast<unsigned>(c - '0');
            ++digits_;
            return false;
        }
        if (value_ >= PAST_A_BYTE) {
            fail_not_a_byte(word_line_);
            return false;
        }
        put(value_);
        lex_ = Lex::string;
        return true;
    case Lex::hex_escape:
        if (hex_value(c) < 16) {
            show(c);
            value_ = grown(value_, 16, hex_value(c));
            ++digits_;
            return false;
        }
        if (digits_ == 0 || value_ >= PAST_A_BYTE) {
            fail_not_a_byte(word_line_);
            return false;
        }
        put(value_);
        lex_ = Lex::string;
        return true;
    default: return false;
    }
}

void CArrayReader::reset_word()
{
    word_length_ = 0;
    begin_shown();
    number_ = false;
    hex_run_ = false;
    bad_ = false;
    base_ = 10;
    digits_ = 0;
    value_ = 0;
    suffix_length_ = 0;
    suffix_too_long_ = false;
    half_ = false;
}

void CArrayReader::start_word(std::uint8_t c)
{
    lex_ = Lex::word;
    reset_word();
    word_line_ = line_;
    add_to_word(c);
}

// Keeps and shows the word's next character, and gives its place in the word.
std::uint64_t CArrayReader::take_word_character(std::uint8_t c)
{
    if (word_length_ < WORD_KEPT) {
        word_[static_cast<std::size_t>(word_length_)] = static_cast<char>(c);
    }
    show(c);
    return word_length_++;
}

void CArrayReader::add_to_word(std::uint8_t c)
{
    const std::uint64_t at = take_word_character(c);
    if (mode_ != Mode::undecided) {
        read_word_character(c, at);
    } else if (word_length_ == WORD_KEPT) {
        // The first word tells a dump from C text; a run of hex digits
        // longer than any name is a dump's.
        decide_mode();
    }
}

void CArrayReader::read_word_character(std::uint8_t c, std::uint64_t at)
{
    if (mode_ == Mode::dump) {
        read_dump_character(c, at);
    } else if (at == 0) {
        number_ = is_digit(c);
        if (number_ && in_initialiser()) {
            value_ = static_cast<unsigned>(c - '0');
            base_ = c == '0' ? 8 : 10;
            digits_ = 1;
        }
    } else if (number_ && in_initialiser()) {
        read_number_character(c, at);
    }
}

// A hex dump's word: a run of hex digits, two a byte, or a 0x number.
void CArrayReader::read_dump_character(std::uint8_t c, std::uint64_t at)
{
    if (at == 0) {
        hex_run_ = true;
    }
    if (at == 1 && word_[0] == '0' && (c == 'x' || c == 'X')) {
        hex_run_ = false;
        number_ = true;
        base_ = 16;
        value_ = 0;
        half_ = false;
        return;
    }
    if (!hex_run_) {
        read_number_character(c, at);
        return;
    }
    const unsigned digit = hex_value(c);
    if (digit == 16) {
        bad_ = true;
    } else if (half_) {
        // Put at once, so that a run without end costs nothing more; a run
        // that goes wrong later refuses the text all the same.
        put(value_ * 16 + digit);
        half_ = false;
    } else {
        value_ = digit;
        half_ = true;
    }
}

// A number's character past its first: its base's prefix, a digit, or its
// suffix.
void CArrayReader::read_number_character(std::uint8_t c, std::uint64_t at)
{
    if (at == 1 && word_[0] == '0' && (c == 'x' || c == 'X' || c == 'b' || c == 'B')) {
        base_ = c == 'x' || c == 'X' ? 16 : 2;
        digits_ = 0;
        return;
    }
    const unsigned digit = hex_value(c);
    if (suffix_length_ == 0 && !suffix_too_long_ && digit < base_) {
        value_ = grown(value_, base_, digit);
        ++digits_;
        return;
    }
    if (c == 'u' || c == 'U' || c == 'l' || c == 'L') {
        if (suffix_length_ < suffix_.size()) {
            suffix_[suffix_length_++] = static_cast<char>(c);
        } else {
            suffix_too_long_ = true;
        }
        return;
    }
    bad_ = true;
}

void CArrayReader::decide_mode()
{
    const std::size_t kept = word_length_ < WORD_KEPT ? static_cast<std::size_t>(word_length_) : WORD_KEPT;
    const std::string_view word(word_.data(), kept);
    const bool hex =
        std::all_of(word.begin(), word.end(), [](char c) { return hex_value(static_cast<std::uint8_t>(c)) < 16; });
    const bool prefixed = kept >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    mode_ = hex || prefixed ? Mode::dump : Mode::c_text;
    if (mode_ == Mode::c_text) {
        // Only a brace can begin an initialiser: the word is a declaration's.
        last_ = Last::other;
    }
    // The word again, now that its reading is known.
    const std::array<char, WORD_KEPT> again = word_;
    reset_word();
    for (std::size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<std::uint8_t>(again[i]);
        read_word_character(c, take_word_character(c));
    }
}

void CArrayReader::end_word()
{
    if (mode_ == Mode::undecided) {
        decide_mode();
    }
    if (mode_ == Mode::dump) {
        if (hex_run_ ? bad_ || half_ : !number_ || bad_ || digits_ == 0 || value_ >= PAST_A_BYTE ||
                                           suffix_length_ != 0 || suffix_too_long_) {
            fail_not_a_byte(word_line_);
            return;
        }
        if (number_) {
            put(value_);
        }
        return;
    }
    if (!in_initialiser()) {
        last_ = Last::other;
        return;
    }
    if (!number_) {
        name_item();
        return;
    }
    const bool whole_prefix = (base_ == 16 || base_ == 2) && word_length_ >= 2 && digits_ == 0;
    if (bad_ || whole_prefix || suffix_too_long_ || value_ >= PAST_A_BYTE ||
        !is_integer_suffix(suffix_.data(), suffix_length_)) {
        fail_not_a_byte(word_line_);
        return;
    }
    byte_item();
    if (!failed_) {
        put(value_);
    }
}

// An item that gives bytes, which no name in the same initialiser may stand beside.
void CArrayReader::byte_item()
{
    if (name_given_) {
        fail_not_a_byte(name_line_);
        fault_.found = name_;
        return;
    }
    bytes_given_ = true;
}

void CArrayReader::name_item()
{
    if (bytes_given_) {
        fail_not_a_byte(word_line_);
        return;
    }
    if (!name_given_) {
        name_given_ = true;
        name_line_ = word_line_;
        shown_text(name_);
    }
}

void CArrayReader::put(unsigned value)
{
    if (count_ < room_.size()) {
        room_[static_cast<std::size_t>(count_)] = static_cast<std::uint8_t>(value);
    }
    ++count_;
}

// Adds a character to the text a fault would show.
void CArrayReader::show(std::uint8_t c)
{
    if (shown_cut_) {
        return;
    }
    if (shown_characters_ == CArrayResult::FOUND_SHOWN) {
        shown_cut_ = true;
        return;
    }
    ++shown_characters_;
    if (c >= 0x20 && c < 0x7f) {
        shown_[shown_length_++] = static_cast<char>(c);
        return;
    }
    constexpr std::string_view HEX = "0123456789abcdef";
    shown_[shown_length_++] = '\\';
    shown_[shown_length_++] = 'x';
    shown_[shown_length_++] = HEX[c >> 4];
    shown_[shown_length_++] = HEX[c & 15];
}

void CArrayReader::begin_shown()
{
    shown_length_ = 0;
    shown_characters_ = 0;
    shown_cut_ = false;
}

void CArrayReader::shown_text(std::array<char, sizeof(CArrayResult::found)>& text) const
{
    std::size_t at = 0;
    for (; at < shown_length_; ++at) {
        text[at] = shown_[at];
    }
    if (shown_cut_) {
        for (const char c : std::string_view("...")) {
            text[at++] = c;
        }
    }
    text[at] = '\0';
}

void CArrayReader::fail_not_a_byte(std::uint64_t line)
{
    fail(CArrayStatus::not_a_byte, line);
    shown_text(fault_.found);
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

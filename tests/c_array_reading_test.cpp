// Reading frames back from C text and hex dumps: a table of small texts with
// the bytes, or the fault, worked out by hand; the C that pixprep, the page
// and pixfold_add_frames write, read back to its frames; the same result
// whatever parts the text comes in; and hostile texts, in time and memory
// fixed by the reader's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixfold/c_array_reading.hpp"
#include "pixfold/c_names.hpp"
#include "pixfold/c_source.hpp"
#include "pixfold/layout.hpp"

using namespace pixfold;

namespace {

// What one run of the reader left behind: the verdict from finish and the whole room, so that a
// test can look at the bytes the reader should not have touched as well as at those it wrote.
struct Read {
    CArrayResult result;
    std::vector<std::uint8_t> bytes;
};

// The text in parts of `part` bytes (all at once for 0), into room for
// `room` bytes.
Read read_text(const std::string& text, std::size_t room, std::size_t part = 0)
{
    Read read;
    // The room starts as 0xee, a value the table's rows do not expect among their bytes, so a
    // place that still holds it was not written.
    read.bytes.assign(room, 0xee);
    CArrayReader reader(read.bytes);
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());  // NOLINT: the text's bytes
    // An empty text makes the step 0, which is harmless: 0 < 0 is false, so the loop does not run
    // at all and finish gives its verdict without a single call of read.
    const std::size_t step = part == 0 ? text.size() : part;
    for (std::size_t at = 0; at < text.size(); at += step) {
        // A false from read ends the feeding, but the verdict still has to come from finish below,
        // for a text broken off early as for one read to its end.
        if (!reader.read({data + at, std::min(step, text.size() - at)})) {
            break;
        }
    }
    read.result = reader.finish();
    return read;
}

struct Case {
    const char* name;
    std::string text;
    std::vector<std::uint8_t> bytes;  // the first bytes read, where the status is ok
    CArrayStatus status = CArrayStatus::ok;
    // Counted from 1: the line of the word at fault, or the line where an unclosed comment, string
    // or initialiser begins. It is 0 where the verdict is on the text as a whole, as for no_bytes
    // and not_whole_frames.
    std::uint64_t line = 0;
    // The word at fault as the reader shows it: a long one is cut to 24 characters and \"...\",
    // and a control character is written as an escape.
    const char* found = "";
};

// The texts of the table hold a few bytes; each is filled out to one frame
// by FILL, which adds 2043 zeros in the reading each case names.
const std::string ZEROS_HEX = [] {
    std::string text;
    // 2048 - 5 = 2043 zeros, which leave room for a row's own five bytes. Each ends in a comma, so
    // a row can put a closing brace or further numbers straight after them.
    for (std::size_t i = 0; i < DISPLAY_IMAGE_SIZE - 5; ++i) {
        text += "0x00,";
    }
    return text;
}();

std::vector<Case> cases()
{
    const std::string z = ZEROS_HEX;
    // The same 2043 zeros for dumps of bare digits, two digits to a byte: 4086 digits in one run.
    // An odd number would be refused, as the row with 333 shows.
    std::string dump_zeros(2 * (DISPLAY_IMAGE_SIZE - 5), '0');
    // Bytes of several initialisers join up: in the row with the function body, x gives 1 and 2
    // and m gives 3, 4, 5 and the zeros, 2048 in all. The braces around them are not initialisers,
    // as neither = nor ] comes before them. An initialiser of names alone gives no bytes, but
    // names mixed with numbers are a fault, reported at the name whichever comes first. The row
    // one byte short has 2043 + 4 = 2047.
    return {
        {"braces alone", "{0x01, 2, 0x3, 0b100, 05," + z + "}", {1, 2, 3, 4, 5}},
        {"declaration, PROGMEM, comments",
         "// a logo\n#include <avr/pgmspace.h>\nconst unsigned char logo[] PROGMEM = { /* 0x77 */\n"
         "  0xFF, 0x80U, 255u, 0x7fUL, 0377, // 0x66\n" + z + "};\nconst int logo_len = 2048;\n",
         {255, 128, 255, 127, 255}},
        {"uint8_t static, two dimensions, a brace in a string and a comment before",
         "static const uint8_t s[1][2048] /* { */ = {{ 10, 20, 30, 40, 50," + z + "}};\nconst char* t = \"{1}\";",
         {10, 20, 30, 40, 50}},
        {"C++ braces without =", "constexpr std::uint8_t a[] {9, 8, 7, 6, 5," + z + "};", {9, 8, 7, 6, 5}},
        {"extern \"C\" braces and a function body pass over",
         "extern \"C\" {\nvoid f(void) { int x[2] = {0x01, 0x02}; }\nunsigned char m[] = {3, 4, 5," + z + "};\n}",
         {1, 2, 3, 4, 5}},
        {"an array of pointers gives nothing",
         "const unsigned char a[] = {1,2,3,4,5," + z + "};\nconst unsigned char* all[1] = {\n\ta\n};\n",
         {1, 2, 3, 4, 5}},
        {"a directive within, and its continued line",
         "= {\n#if X\n0x01,\n#else \\\n { 0x99 }\n#endif\n0x02, 3, 4, 5," + z + "}", {1, 2, 3, 4, 5}},
        {"string literals joined, with escapes",
         "unsigned char s[1][2048] = {\"\\001\\x2\" \"\\n\\\\A" + std::string(DISPLAY_IMAGE_SIZE - 5, 'a') +
             "\"};",
         {1, 2, '\n', '\\', 'A'}},
        {"hex dump with 0x and commas", "0x01, 0x02,0x03 0x04\n0x05," + z, {1, 2, 3, 4, 5}},
        {"hex dump of digit runs, a comment and CRLF",
         "0102\r\n0304 # not a directive here\n", {}, CArrayStatus::not_a_byte, 2, "#"},
        {"hex dump of digit runs", "# frames\r\nabCD\r\n 0e05 // five\r\n" + dump_zeros + "00",
         {0xab, 0xcd, 0x0e, 0x05, 0}},
        {"byte order mark", "\xef\xbb\xbf" "ff00 /* x */ 1234 56" + dump_zeros, {0xff, 0, 0x12, 0x34, 0x56}},
        {"a number past a byte", "x[] = {\n1,\n 0x1ff }", {}, CArrayStatus::not_a_byte, 3, "0x1ff"},
        {"not a hex digit", "x[] = {0xZZ}", {}, CArrayStatus::not_a_byte, 1, "0xZZ"},
        {"decimal past a byte", "= { 256 }", {}, CArrayStatus::not_a_byte, 1, "256"},
        {"octal's 8", "= { 08 }", {}, CArrayStatus::not_a_byte, 1, "08"},
        {"a prefix alone", "= { 0x, }", {}, CArrayStatus::not_a_byte, 1, "0x"},
        {"a float", "= { 1.5 }", {}, CArrayStatus::not_a_byte, 1, "1.5"},
        {"a wrong suffix", "= { 1uu }", {}, CArrayStatus::not_a_byte, 1, "1uu"},
        {"a negative number", "= { 1, -1 }", {}, CArrayStatus::not_a_byte, 1, "-"},
        {"a character literal", "= { 'A' }", {}, CArrayStatus::not_a_byte, 1, "'"},
        {"a name after numbers", "= {1, 2,\n B00000011 }", {}, CArrayStatus::not_a_byte, 2, "B00000011"},
        {"numbers after a name", "= {\nFOO, 2 }", {}, CArrayStatus::not_a_byte, 2, "FOO"},
        {"a long word, shown cut", "= {\n\n123456789012345678901234567890 }", {}, CArrayStatus::not_a_byte, 3,
         "123456789012345678901234..."},
        {"a control character", "= { 1, \x01 }", {}, CArrayStatus::not_a_byte, 1, "\\x01"},
        {"a wrong escape", "= { \"ab\\q\" }", {}, CArrayStatus::not_a_byte, 1, "\\q"},
        {"a hex escape past a byte", "= { \"\\x100\" }", {}, CArrayStatus::not_a_byte, 1, "\\x100"},
        {"an octal escape past a byte", "= { \"\\777\" }", {}, CArrayStatus::not_a_byte, 1, "\\777"},
        {"an odd run of hex digits", "00 11\n22 333", {}, CArrayStatus::not_a_byte, 2, "333"},
        {"a word in a dump", "00 11 zz", {}, CArrayStatus::not_a_byte, 1, "zz"},
        {"xxd's offsets", "00000000: 0001 0203", {}, CArrayStatus::not_a_byte, 1, ":"},
        {"a brace in a dump", "0x00, {", {}, CArrayStatus::not_a_byte, 1, "{"},
        {"a comment not closed", "= {\n/* 1, 2,\n\n", {}, CArrayStatus::comment_not_closed, 2},
        {"a string not closed", "= {\n\"abc\n\" }", {}, CArrayStatus::string_not_closed, 2},
        {"an initialiser not closed", "int x;\n= { 1, { 2 }, 3,\n", {}, CArrayStatus::initialiser_not_closed, 2},
        {"nothing", "", {}, CArrayStatus::no_bytes},
        {"declarations only", "extern const unsigned char menu[3][2048];\n#define N 2048\n", {},
         CArrayStatus::no_bytes},
        {"empty braces", "= {}", {}, CArrayStatus::no_bytes},
        {"a brace after a name is no initialiser", "struct s { 1, 2 };", {}, CArrayStatus::no_bytes},
        {"one byte short", "= {" + z + "1, 2, 3, 4 }", {}, CArrayStatus::not_whole_frames},
    };
}

TEST(CArrayReading, TableOfTexts)
{
    for (const Case& item : cases()) {
        SCOPED_TRACE(item.name);
        // Whole, then byte by byte, then in sevens. Parts of one byte split every word, escape,
        // comment mark and CRLF of more than one byte, so the reader has to carry its state from
        // one call to the next to give the same result.
        for (const std::size_t part : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(part);
            const Read read = read_text(item.text, 2 * DISPLAY_IMAGE_SIZE, part);
            EXPECT_EQ(read.result.status, item.status);
            EXPECT_EQ(read.result.line, item.line);
            EXPECT_STREQ(read.result.found.data(), item.found);
            if (item.status == CArrayStatus::ok) {
                // A wrong count ends the test here, as comparing the bytes below would then say
                // little.
                ASSERT_EQ(read.result.bytes, DISPLAY_IMAGE_SIZE);
                EXPECT_EQ(std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.begin() + 5), item.bytes);
                // The filler is told by the row's name: the row of string literals is filled with
                // the letter a, the others with zeros. A new row with a good text whose name
                // begins with s would be expected to hold a's too.
                EXPECT_EQ(std::vector<std::uint8_t>(read.bytes.begin() + 5, read.bytes.begin() + 2048),
                          std::vector<std::uint8_t>(2043, item.name[0] == 's' ? 'a' : 0));
                // The room holds two frames and the text one, so byte 2048 is the first that must
                // stay as it was. In the row of string literals this also shows that no
                // terminating zero is stored.
                EXPECT_EQ(read.bytes[DISPLAY_IMAGE_SIZE], 0xee);
            }
        }
    }
}

TEST(CArrayReading, CountsEveryByteAndKeepsToItsRoom)
{
    // 2047 bytes, then 2049, then three frames into room for two.
    for (const auto& [count, status] : std::vector<std::pair<std::size_t, CArrayStatus>>{
             {2047, CArrayStatus::not_whole_frames},
             {2049, CArrayStatus::not_whole_frames},
             {3 * DISPLAY_IMAGE_SIZE, CArrayStatus::too_many_bytes},
             {2 * DISPLAY_IMAGE_SIZE, CArrayStatus::ok}}) {
        std::string text = "= {";
        for (std::size_t i = 0; i < count; ++i) {
            // 251 does not divide the frame size, so a byte's value tells more than its place
            // within its frame: 2048 % 251 is 40, and the second frame does not begin like the
            // first.
            text += std::to_string(i % 251) + ",";
        }
        text += "}";
        std::vector<std::uint8_t> room(2 * DISPLAY_IMAGE_SIZE + 1, 0xee);
        // The reader is given 4096 of the 4097 bytes. The one behind them belongs to the test and
        // shows a write past the end.
        CArrayReader reader(std::span<std::uint8_t>(room).first(2 * DISPLAY_IMAGE_SIZE));
        (void)reader.read({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});  // NOLINT
        const CArrayResult result = reader.finish();
        EXPECT_EQ(result.status, status);
        // The count goes on after the room is full: three frames give 6144, though 4096 bytes were
        // offered.
        EXPECT_EQ(result.bytes, count);
        EXPECT_EQ(room.back(), 0xee);
        // The room's last byte is 4095 % 251 = 79 once two frames came. With three frames it must
        // still be 79, so later bytes do not overwrite earlier ones. With 2047 or 2049 bytes it is
        // not reached and stays 0xee.
        EXPECT_EQ(room[2 * DISPLAY_IMAGE_SIZE - 1], count >= 2 * DISPLAY_IMAGE_SIZE ? 4095 % 251 : 0xee);
    }
}

// Repeatable noise: the seed is fixed, so each run tests the same frames, and the one frame of
// sample_frames(1) is also the first of sample_frames(3).
std::vector<std::uint8_t> sample_frames(std::size_t count)
{
    std::vector<std::uint8_t> frames(count * DISPLAY_IMAGE_SIZE);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : frames) {
        state = state * 1103515245u + 12345u;
        // Bits 23 to 30 of the state; the cast drops bit 31. The low bits of such a generator
        // repeat after a few steps, the lowest one every second step, and would make poor bytes.
        byte = static_cast<std::uint8_t>(state >> 23);
    }
    return frames;
}

// Every C text the project writes reads back to its frames: pixprep's and the
// page's header, with PROGMEM or not, and pixfold_add_frames' C file of string
// literals, for one frame and for three.
TEST(CArrayReading, TheProjectsOwnCReadsBack)
{
    for (const std::size_t count : {std::size_t{1}, std::size_t{3}}) {
        const std::vector<std::uint8_t> frames = sample_frames(count);
        std::vector<NamedPicture> pictures;
        // One stem for each picture, so `count` above may not go past 3.
        const char* stems[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < count; ++i) {
            pictures.push_back({stems[i], stems[i]});
        }
        const FrameNames names = name_frames("menu", pictures);
        ASSERT_EQ(names.status, NamingStatus::ok);
        for (const std::string& text :
             {standalone_header(names, "pixprep", false, frames), standalone_header(names, "page", true, frames),
              library_source(names, "pixfold-frames", {}, frames),
              library_source(names, "pixfold-frames", {16, ".frames", true}, frames)}) {
            // Room for one frame more than the largest text holds, so surplus bytes would show in
            // the count. Parts of 4096 bytes cut the text wherever they happen to end, within a
            // number or an escape too.
            const Read read = read_text(text, 4 * DISPLAY_IMAGE_SIZE, 4096);
            ASSERT_EQ(read.result.status, CArrayStatus::ok) << text.substr(0, 2000);
            // Must hold before the next line, which takes frames.size() bytes from the room.
            ASSERT_EQ(read.result.bytes, frames.size());
            EXPECT_EQ(std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.begin() + static_cast<std::ptrdiff_t>(frames.size())), frames);
        }
        // The library's header declares the frames and holds none.
        EXPECT_EQ(read_text(library_header(names, "pixfold-frames"), DISPLAY_IMAGE_SIZE).result.status,
                  CArrayStatus::no_bytes);
    }
}

// Hostile texts of 4 MiB, read in parts of 64 KiB into room for one frame:
// each comes out with its own verdict, so the reader neither stops early
// nor holds anything of it.
TEST(CArrayReading, HostileTextsOfAnyLength)
{
    constexpr std::size_t PART = 65536;
    constexpr std::size_t PARTS = 64;
    // A text given as its opening and one character repeated 4,194,304 times. The bytes are
    // expected for faults as well, since the count shows how far the reader came.
    struct Hostile {
        std::string start;
        char repeated;
        CArrayStatus status;
        std::uint64_t bytes;
    };
    // The number 1000... is past a byte, but 0x000... stays 0 however long it gets and counts as
    // one byte. A run of bare zeros is a dump of two digits a byte, so 2,097,152 bytes. The row of
    // opening braces nests them 4 Mi deep, which a reader keeping something for each level could
    // not do in fixed memory.
    for (const Hostile& hostile : std::vector<Hostile>{
             {"= {", ',', CArrayStatus::initialiser_not_closed, 0},
             {"/*", '*', CArrayStatus::comment_not_closed, 0},
             {"= { 1", '0', CArrayStatus::not_a_byte, 0},
             {"= { 0x0", '0', CArrayStatus::initialiser_not_closed, 1},
             {"", '0', CArrayStatus::too_many_bytes, std::uint64_t{PART} * PARTS / 2},
             {"// ", '{', CArrayStatus::no_bytes, 0},
             {"= {", '{', CArrayStatus::initialiser_not_closed, 0},
             {"= { \"", 'a', CArrayStatus::string_not_closed, std::uint64_t{PART} * PARTS},
         }) {
        SCOPED_TRACE(hostile.start + hostile.repeated);
        std::vector<std::uint8_t> room(DISPLAY_IMAGE_SIZE);
        CArrayReader reader(room);
        (void)reader.read({reinterpret_cast<const std::uint8_t*>(hostile.start.data()), hostile.start.size()});  // NOLINT
        // The opening went in by a call of its own, so the word or comment it begins runs on
        // across the border between two parts.
        const std::vector<std::uint8_t> part(PART, static_cast<std::uint8_t>(hostile.repeated));
        for (std::size_t i = 0; i < PARTS; ++i) {
            if (!reader.read(part)) {
                break;
            }
        }
        const CArrayResult result = reader.finish();
        EXPECT_EQ(result.status, hostile.status);
        EXPECT_EQ(result.bytes, hostile.bytes);
    }
}

TEST(CArrayReading, StartsAsText)
{
    EXPECT_FALSE(starts_as_text({}));
    const std::string text = "const\tunsigned\r\n\f\v char \xc3\xa9";
    EXPECT_TRUE(starts_as_text({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));  // NOLINT
    // One control character between two letters is enough to refuse a text, while the tab, line
    // breaks, form feed, vertical tab and bytes past ASCII above are let through.
    for (const int control : {0x00, 0x1a, 0x1b, 0x7f, 0x08}) {
        const std::uint8_t head[] = {'a', static_cast<std::uint8_t>(control), 'b'};
        EXPECT_FALSE(starts_as_text(head)) << control;
    }
}

}  // namespace

TEST(CArrayReading, FaultTexts)
{
    // Builds a result by hand, without a reader, so that line numbers and counts too large for a
    // test text can be tried. The 1000 is the number of frames allowed.
    const auto text_of = [](CArrayStatus status, std::uint64_t line, std::uint64_t bytes, const char* found) {
        CArrayResult result;
        result.status = status;
        result.line = line;
        result.bytes = bytes;
        // Copies the characters without their terminating zero, so the word's end relies on the
        // rest of `found` being zero from the start.
        std::copy(found, found + std::char_traits<char>::length(found), result.found.begin());
        return std::string(c_array_fault_text(result, 1000).data());
    };
    EXPECT_EQ(text_of(CArrayStatus::not_a_byte, 3, 1, "0xZZ"), "line 3: `0xZZ` is not a byte");
    EXPECT_EQ(text_of(CArrayStatus::comment_not_closed, 12, 0, ""), "line 12: the comment begun here is not closed");
    EXPECT_EQ(text_of(CArrayStatus::string_not_closed, 2, 0, ""),
              "line 2: the string begun here is not closed on its line");
    // More than a signed 32-bit number holds, so a line number narrowed on its way to the text
    // would show.
    EXPECT_EQ(text_of(CArrayStatus::initialiser_not_closed, 4000000000, 0, ""),
              "line 4000000000: the { begun here is not closed");
    EXPECT_EQ(text_of(CArrayStatus::no_bytes, 0, 0, ""), "holds no C array or hex dump of frames");
    EXPECT_EQ(text_of(CArrayStatus::not_whole_frames, 0, 2047, ""),
              "holds 2047 bytes, not a whole number of 2048-byte frames");
    // The text counts in frames here, not bytes: 1001 * 2048 = 2,050,048 bytes are 1001 frames,
    // one more than allowed.
    EXPECT_EQ(text_of(CArrayStatus::too_many_bytes, 0, 1001 * 2048, ""), "holds 1001 frames, more than 1000");
    EXPECT_EQ(text_of(CArrayStatus::ok, 0, 2048, ""), "");
}

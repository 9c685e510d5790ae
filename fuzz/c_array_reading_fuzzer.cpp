// The reader of C arrays and hex dumps on any text, twice over.
//
// The input as a text: read whole, and again in parts of sizes the input
// chooses, the two readings agree in everything (the reader's state carries
// across parts), and neither writes past its room, which is exactly as
// large as it says.
//
// The input as bytes to write: a plain model renders them as C, each byte in
// one of C's spellings (hex, decimal, octal, binary, with suffixes, or as a
// character or escape of a string literal), among comments, directives,
// blanks and nested braces, and as `xxd -p` would dump them; reading either
// text gives back exactly those bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "pixfold/c_array_reading.hpp"
#include "pixfold/layout.hpp"

namespace {

using pixfold::CArrayReader;
using pixfold::CArrayResult;
using pixfold::CArrayStatus;

constexpr std::size_t ROOM = 2 * pixfold::DISPLAY_IMAGE_SIZE;

struct Reading {
    CArrayResult result;
    std::vector<std::uint8_t> room;
};

// `text` in parts whose sizes come from `sizes`, one byte each (0 a part of
// the rest), or whole where `sizes` is empty.
Reading read(std::span<const std::uint8_t> text, std::span<const std::uint8_t> sizes)
{
    Reading reading;
    reading.room.assign(ROOM, 0);
    CArrayReader reader(reading.room);
    std::size_t at = 0;
    std::size_t next_size = 0;
    while (at < text.size()) {
        std::size_t part = text.size() - at;
        if (!sizes.empty()) {
            const std::size_t size = sizes[next_size++ % sizes.size()];
            part = size == 0 ? part : std::min(part, size);
        }
        if (!reader.read(text.subspan(at, part))) {
            break;
        }
        at += part;
    }
    reading.result = reader.finish();
    return reading;
}

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

void same(const Reading& a, const Reading& b)
{
    check(a.result.status == b.result.status);
    check(a.result.line == b.result.line);
    check(a.result.bytes == b.result.bytes);
    check(std::strcmp(a.result.found.data(), b.result.found.data()) == 0);
    check(a.result.found.back() == '\0');
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(a.result.bytes, ROOM));
    check(std::equal(a.room.begin(), a.room.begin() + static_cast<std::ptrdiff_t>(kept), b.room.begin()));
}

// Takes the model's choices from the input, one byte at a time.
class Choices {
public:
    explicit Choices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    unsigned next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

const char* const HEX = "0123456789abcdef";

std::string in_base(unsigned value, unsigned base)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), HEX[value % base]);
        value /= base;
    } while (value != 0);
    return digits;
}

// A byte as one of C's numbers.
std::string number(unsigned value, unsigned style)
{
    static const char* const SUFFIXES[] = {"", "u", "U", "l", "UL", "lu", "ull", "LL"};
    std::string text;
    switch (style % 5) {
    case 0: text = "0x" + in_base(value, 16); break;
    case 1: text = "0X00" + in_base(value, 16); break;
    case 2: text = in_base(value, 10); break;
    case 3: text = "0" + in_base(value, 8); break;
    default: text = "0b" + in_base(value, 2); break;
    }
    return text + SUFFIXES[(style / 5) % 8];
}

// A byte as it may stand in a string literal: itself where it is printable
// and needs no escape, else a three-digit octal escape, which no character
// after it lengthens, or a simple escape.
std::string in_string(unsigned value, unsigned style)
{
    if (style % 3 == 0 && value >= 0x20 && value < 0x7f && value != '"' && value != '\\' && value != '?') {
        return std::string(1, static_cast<char>(value));
    }
    if (style % 3 == 1) {
        const std::string octal = in_base(value, 8);
        return "\\" + std::string(3 - octal.size(), '0') + octal;
    }
    switch (value) {
    case '\n': return "\\n";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: break;
    }
    const std::string octal = in_base(value, 8);
    return "\\" + std::string(3 - octal.size(), '0') + octal;
}

std::string separator(unsigned style)
{
    static const char* const SEPARATORS[] = {" ", "\n", "\t", "/* 0x99, { */", "// 7, 8\n", "\n#if 0x42\n",
                                             "\r\n", "  "};
    return SEPARATORS[style % 8];
}

// The model's C text for `bytes`, its choices from `choices`.
std::string as_c(const std::vector<std::uint8_t>& bytes, Choices& choices)
{
    std::string text = "/* frames */\n#include <stdint.h>\nstatic const uint8_t frames[] PROGMEM = {";
    unsigned depth = 0;
    bool in_literal = false;
    for (const std::uint8_t value : bytes) {
        const unsigned style = choices.next();
        if (style >= 0xf0 && !in_literal) {
            text += style % 2 == 0 ? "{" : (depth != 0 ? "}," : "");
            depth = style % 2 == 0 ? depth + 1 : (depth != 0 ? depth - 1 : 0);
        }
        if (style >= 0x80) {
            if (!in_literal) {
                text += "\"";
                in_literal = true;
            }
            text += in_string(value, style);
            if (style % 7 == 0) {
                text += "\"" + separator(style / 7) + "\"";  // literals joined
            }
            continue;
        }
        if (in_literal) {
            text += "\",";
            in_literal = false;
        }
        text += separator(style / 16) + number(value, style) + ",";
    }
    if (in_literal) {
        text += "\"";
    }
    text += std::string(depth, '}');
    return text + "};\nconst unsigned char* all[] = { frames };\n";
}

// `xxd -p`'s dump of `bytes`, 30 a line.
std::string as_dump(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += HEX[bytes[i] >> 4];
        text += HEX[bytes[i] & 15];
        if (i % 30 == 29) {
            text += '\n';
        }
    }
    return text;
}

void expect_bytes(const std::string& text, const std::vector<std::uint8_t>& bytes)
{
    const Reading reading = read({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, {});  // NOLINT
    check(reading.result.bytes == bytes.size());
    const CArrayStatus status = bytes.empty()                                         ? CArrayStatus::no_bytes
                                : bytes.size() % pixfold::DISPLAY_IMAGE_SIZE != 0 ? CArrayStatus::not_whole_frames
                                : bytes.size() > ROOM                                 ? CArrayStatus::too_many_bytes
                                                                                      : CArrayStatus::ok;
    check(reading.result.status == status);
    const std::size_t kept = std::min(bytes.size(), ROOM);
    check(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept), reading.room.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    // The first byte says how many of the next bytes are the parts' sizes.
    const std::size_t sizes = size == 0 ? 0 : std::min<std::size_t>(data[0] % 16, size - 1);
    const std::span<const std::uint8_t> text = input.subspan(size == 0 ? 0 : 1 + sizes);
    const Reading whole = read(text, {});
    if (sizes != 0) {
        same(whole, read(text, input.subspan(1, sizes)));
    }
    static constexpr std::uint8_t BYTE_BY_BYTE[] = {1};
    same(whole, read(text, BYTE_BY_BYTE));

    // The input's first half as the bytes, its second as the model's choices.
    const std::vector<std::uint8_t> bytes(data, data + size / 2);
    Choices choices(input.subspan(size / 2));
    expect_bytes(as_c(bytes, choices), bytes);
    if (!bytes.empty()) {
        expect_bytes(as_dump(bytes), bytes);
    }
    return 0;
}

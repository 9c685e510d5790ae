// pixfold::PngDecoder against pixels worked out by hand for the cases where
// browsers and libpng part ways, and against libpng as pixprep uses it
// (decode_png) on every colour type, bit depth and interlace, on every cut
// of a file and on every changed byte of one.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pixfold/png_decoding.hpp"
#include "png_picture.hpp"
#include "png_writer.hpp"

namespace {

using namespace pixfold;

using pixfold::PngDecodeStatus;

// The outcome of either decoder in one form, so that the two can be compared field by field. Only
// a status of ok gives the size and pixels a meaning.
struct Decoded {
    PngDecodeStatus status;
    std::string detail;
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
};

// Runs the decoder's two steps in the order they need: the header first, which gives the size,
// then the pixels into a buffer of that size.
Decoded decode(const std::string& file)
{
    // One decoder serves every call in the process, so each file is also decoded after whatever
    // the file before it left in the object, a refused one included.
    static const auto decoder = std::make_unique<pixfold::PngDecoder>();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    Decoded d{decoder->read_header(bytes), "", 0, 0, {}};
    if (d.status == PngDecodeStatus::ok) {
        // Four bytes a pixel: a 4 x 1 picture needs 16. The width is widened before the
        // multiplication, which would otherwise be done in 32 bits and could wrap.
        d.pixels.resize(4 * std::size_t{decoder->width()} * decoder->height());
        // Replaces the header's status, so damage in the image data counts although the header was
        // sound. The buffer keeps its size on failure, which is why pixels are compared for ok
        // alone.
        d.status = decoder->read_pixels(d.pixels);
    }
    // Read after both steps, so that it holds the words of whichever one failed.
    d.detail = decoder->detail();
    d.width = decoder->width();
    d.height = decoder->height();
    return d;
}

// The same file through libpng, as pixprep decodes it.
Decoded decode_with_libpng(const std::string& file)
{
    const DecodedPng png = decode_png({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    // Indexed by the number of pixprep's status, so the entries must stay in the order of that
    // enumeration. A status added there needs its counterpart here.
    static constexpr PngDecodeStatus STATUSES[] = {PngDecodeStatus::ok, PngDecodeStatus::not_png,
                                                   PngDecodeStatus::truncated, PngDecodeStatus::damaged,
                                                   PngDecodeStatus::too_large};
    // Words are taken for damage only. With any other status the string is empty, which obliges
    // the decoder under test to give no words either.
    Decoded d{STATUSES[static_cast<int>(png.status)], png.status == PngStatus::damaged ? png.detail.data() : "",
              png.width, png.height, {}};
    if (png.status == PngStatus::ok) {
        d.pixels.assign(png.pixels.data(), png.pixels.data() + png.pixels.size());
    }
    return d;
}

// Both decoders agree: the outcome, the words for damage, and the size and
// pixels of a picture.
void expect_as_libpng(const std::string& file, const std::string& what)
{
    const Decoded ours = decode(file);
    const Decoded theirs = decode_with_libpng(file);
    // Compared as numbers, which a failure message can print. A failed ASSERT leaves this function
    // but not the test that called it, so a loop over many files goes on to the next one.
    ASSERT_EQ(static_cast<int>(ours.status), static_cast<int>(theirs.status)) << what << ": " << theirs.detail;
    // Checked for refused files too: the wording has to match, not just the fact of the refusal.
    EXPECT_EQ(ours.detail, theirs.detail) << what;
    if (ours.status == PngDecodeStatus::ok) {
        EXPECT_EQ(ours.width, theirs.width) << what;
        EXPECT_EQ(ours.height, theirs.height) << what;
        EXPECT_EQ(ours.pixels, theirs.pixels) << what;
    }
}

// PNG stores its integers with the most significant byte first: 258 gives the bytes 0, 0, 1, 2.
std::string be32(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The 13 data bytes of IHDR; the two zeros are the compression and filter methods. Behind the
// 8-byte signature, with 4 bytes each for length, type and CRC, the chunk ends at offset 32, which
// the damaged and cut files rely on.
std::string header(std::uint32_t width, std::uint32_t height, int depth, int colour_type, int interlace = 0)
{
    return png_chunk("IHDR", be32(width) + be32(height) +
                                 std::string{static_cast<char>(depth), static_cast<char>(colour_type), 0, 0,
                                             static_cast<char>(interlace)});
}

// The rows as stored, each with its filter byte, compressed by zlib.
std::string image_data(const std::string& rows)
{
    // The size goes in as the room available, an upper bound for this input, and compress() sets
    // it to the length really written.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string stream(size, '\0');
    compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    // Without this the unused room would follow the stream into the chunk as zero bytes.
    stream.resize(size);
    return png_chunk("IDAT", stream);
}

// Twelve bytes, as it has no data: length, type and CRC. The offsets counted from the end of a
// file in hand_cases() depend on that.
const std::string END = png_chunk("IEND", "");

using Pixels = std::vector<std::uint8_t>;

// A file with the result worked out for it. The detail is compared for every status, so it is an
// empty string wherever no words are expected.
struct HandCase {
    const char* name;
    std::string file;
    PngDecodeStatus status;
    const char* detail;
    Pixels pixels;  // RGBA, for ok
};

// Found by googletest through the argument's namespace; a failure then shows the case's name
// instead of the bytes of the struct.
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

// One stored row with filter type 0, None, so the bytes that follow are the samples themselves.
// The zero is built by count because a plain "\0" literal would convert to an empty string.
std::string rgba_row(const Pixels& pixels) { return std::string(1, '\0') + std::string(pixels.begin(), pixels.end()); }

// Literals that hold zero bytes are given with their length throughout, since a conversion from
// the bare literal would stop at the first zero. A changed literal needs its count changed too.
std::vector<HandCase> hand_cases()
{
    const Pixels flat = {5, 5, 5, 130, 5, 5, 5, 130, 5, 5, 5, 130};
    // The first pixel keeps its colour under alpha 0, so a decoder that multiplied colour by
    // alpha, or cleared transparent pixels, would fail here.
    const Pixels ramp = {40, 80, 120, 0, 40, 80, 120, 85, 40, 80, 120, 170, 40, 80, 120, 255};
    const std::string ramp_file = PNG_SIGNATURE + header(4, 1, 8, 6) + image_data(rgba_row(ramp)) + END;
    std::string bad_image_crc = ramp_file;
    // The last 12 bytes are the end chunk, so the 13th from the end is the last byte of the image
    // data's CRC. The compressed stream itself stays intact.
    bad_image_crc[bad_image_crc.size() - 13] = static_cast<char>(bad_image_crc[bad_image_crc.size() - 13] ^ 1);
    std::string bad_header_crc = ramp_file;
    // The last byte of the header's CRC: 8 for the signature, 4 + 4 for length and type, 13 of
    // data and 4 of CRC make 33 bytes, offsets 0 to 32.
    bad_header_crc[32] = static_cast<char>(bad_header_crc[32] ^ 1);
    // Seven bytes: the keyword, a zero and the text "x". The escape is octal and ends before the
    // x.
    std::string bad_text_crc = png_chunk("tEXt", std::string("Title\0x", 7));
    bad_text_crc.back() = static_cast<char>(bad_text_crc.back() ^ 1);
    // An APNG: the default image (grey 10 and 20) is no frame; the one
    // frame, in fdAT, is white.
    const std::string frame_control = be32(0) + be32(2) + be32(1) + be32(0) + be32(0) + std::string("\0\1\0\12\0\0", 6);
    // Drops the length and type of the IDAT chunk, 8 bytes, to leave the compressed row and its
    // CRC.
    const std::string white_frame = image_data(std::string("\0\xff\xff", 3)).substr(8);
    // An fdAT chunk holds a sequence number before its compressed data. This one is 1 because the
    // frame control took 0; the last 4 bytes cut off are the old CRC, and png_chunk() adds a new
    // one.
    const std::string frame_data = be32(1) + white_frame.substr(0, white_frame.size() - 4);
    // The cuts are counted in whole parts. Taking 12 bytes off removes just the end chunk, and the
    // picture still decodes. Taking 20 also removes the image data's CRC and the last 4 bytes of
    // the stream, zlib's checksum, so the file counts as truncated although the compressed pixels
    // are all there. The first 20 bytes of a file end right after the width. In the 2-bit grey
    // case 0x1b is 00 01 10 11, the levels 0 to 3, which widen to 0, 85, 170 and 255.
    return {
        {"FlatSemiTransparent", PNG_SIGNATURE + header(3, 1, 8, 6) + image_data(rgba_row(flat)) + END,
         PngDecodeStatus::ok, "", flat},
        {"AlphaRamp", ramp_file, PngDecodeStatus::ok, "", ramp},
        // Two palette entries, one alpha: indices past the palette are
        // black, past tRNS opaque.
        {"PaletteIndicesBeyondIt",
         PNG_SIGNATURE + header(4, 1, 8, 3) + png_chunk("PLTE", "\x10\x20\x30\x40\x50\x60") +
             png_chunk("tRNS", std::string(1, '\x7f')) + image_data(std::string("\0\0\1\2\xff", 5)) + END,
         PngDecodeStatus::ok, "", {0x10, 0x20, 0x30, 0x7f, 0x40, 0x50, 0x60, 255, 0, 0, 0, 255, 0, 0, 0, 255}},
        {"AnimatedDefaultImageNotAFrame",
         PNG_SIGNATURE + header(2, 1, 8, 0) + png_chunk("acTL", be32(1) + be32(0)) +
             image_data(std::string("\0\x0a\x14", 3)) + png_chunk("fcTL", frame_control) +
             png_chunk("fdAT", frame_data) + END,
         PngDecodeStatus::ok, "", {10, 10, 10, 255, 20, 20, 20, 255}},
        // 16-bit samples give their high byte; tRNS is compared on all 16.
        {"Rgb16Transparent",
         PNG_SIGNATURE + header(2, 1, 16, 2) + png_chunk("tRNS", std::string("\x12\x34\xab\xcd\x00\xff", 6)) +
             image_data(std::string("\0\x12\x34\xab\xcd\x00\xff\x12\x35\xab\xcd\x00\xff", 13)) + END,
         PngDecodeStatus::ok, "", {0x12, 0xab, 0x00, 0, 0x12, 0xab, 0x00, 255}},
        // libpng compares a 2-bit grey with tRNS's grey cut to 2 bits: 6 is 2.
        {"Grey2TransparentCutToDepth",
         PNG_SIGNATURE + header(4, 1, 2, 0) + png_chunk("tRNS", std::string("\0\6", 2)) +
             image_data(std::string("\0\x1b", 2)) + END,
         PngDecodeStatus::ok, "", {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 0, 255, 255, 255, 255}},
        // Adam7 on 3 x 3: passes 1, 4, 5, 6, 7 hold pixels (0,0); (0,2)
        // (2,2)... each stored row with its filter byte, Sub on one.
        {"Interlaced",
         PNG_SIGNATURE + header(3, 3, 8, 0, 1) +
             image_data(std::string("\0\x01"  // pass 1: (0,0)
                                    "\0\x02"  // pass 4: (2,0)
                                    "\1\x03\x01"  // pass 5: (0,2) (2,2), Sub: 3, 3 + 1
                                    "\0\x05"  // pass 6: (1,0)
                                    "\0\x06"  // (1,2)
                                    "\0\x07\x08\x09",  // pass 7: row 1
                                    15)) + END,
         PngDecodeStatus::ok, "", {1, 1, 1, 255, 5, 5, 5, 255, 2, 2, 2, 255, 7, 7, 7, 255, 8, 8, 8, 255,
                                   9, 9, 9, 255, 3, 3, 3, 255, 6, 6, 6, 255, 4, 4, 4, 255}},
        {"AncillaryChunkWithBadCrcPassedOver",
         PNG_SIGNATURE + bad_text_crc + header(4, 1, 8, 6) + image_data(rgba_row(ramp)) + END, PngDecodeStatus::ok,
         "", ramp},
        {"EndChunkMissing", ramp_file.substr(0, ramp_file.size() - 12), PngDecodeStatus::ok, "", ramp},
        {"CutInTheImageData", ramp_file.substr(0, ramp_file.size() - 20), PngDecodeStatus::truncated, "", {}},
        {"CutInTheHeader", ramp_file.substr(0, 20), PngDecodeStatus::truncated, "", {}},
        {"HeaderCrc", bad_header_crc, PngDecodeStatus::damaged, "IHDR: CRC error", {}},
        {"ImageDataCrc", bad_image_crc, PngDecodeStatus::damaged, "IDAT: CRC error", {}},
        {"NotAStream",
         PNG_SIGNATURE + header(4, 1, 8, 6) + png_chunk("IDAT", "not deflate data") + END, PngDecodeStatus::damaged,
         "IDAT: incorrect header check", {}},
        {"UnknownCriticalChunk", PNG_SIGNATURE + header(4, 1, 8, 6) + png_chunk("ABCD", "") + END,
         PngDecodeStatus::damaged, "ABCD: unhandled critical chunk", {}},
        {"NoPalette", PNG_SIGNATURE + header(4, 1, 8, 3) + image_data(std::string(5, '\0')) + END,
         PngDecodeStatus::damaged, "IDAT: Missing PLTE before IDAT", {}},
        {"NotAPng", "GIF89a", PngDecodeStatus::not_png, "", {}},
        {"TooWide", png_claiming_size(pixfold::MAX_PICTURE_SIDE + 1, 1), PngDecodeStatus::too_large, "", {}},
    };
}

class HandMade : public testing::TestWithParam<HandCase> {};

// Holds the decoder to the worked result first and to libpng second, so a mistake in a worked
// value shows as well: all three have to agree.
TEST_P(HandMade, GivesTheWorkedPixelsAsLibpngDoes)
{
    const HandCase& c = GetParam();
    const Decoded ours = decode(c.file);
    ASSERT_EQ(static_cast<int>(ours.status), static_cast<int>(c.status)) << ours.detail;
    EXPECT_EQ(ours.detail, c.detail);
    if (c.status == PngDecodeStatus::ok) {
        EXPECT_EQ(ours.pixels, c.pixels);
    }
    expect_as_libpng(c.file, c.name);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Png, HandMade, testing::ValuesIn(hand_cases()),
                         [](const testing::TestParamInfo<HandCase>& info) { return std::string(info.param.name); });

// Samples per pixel. Grey and palette pictures fall through to 1, a palette index being a single
// sample.
int channels(int colour_type)
{
    return colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : colour_type == PNG_COLOR_TYPE_RGB ? 3
           : colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
}

// A random picture of this layout, odd-sized so that every Adam7 pass is
// partly empty, with tRNS where the layout takes one (libpng's writer
// takes no index beyond the palette; the hand-made cases have those).
std::string random_picture(const PngLayout& layout, unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed that fails on one system gives the
    // same samples on another.
    std::mt19937 random(seed);
    PngContent content{13, 7, {}, {}, {}};
    // One more than the largest sample: 4 at depth 2, for samples 0 to 3, and 65,536 at depth 16.
    // For a palette picture it is also the number of entries.
    const unsigned most = 1U << layout.bit_depth;
    const std::size_t count = 13 * 7 * static_cast<std::size_t>(channels(layout.colour_type));
    for (std::size_t i = 0; i < count; ++i) {
        content.samples.push_back(static_cast<std::uint16_t>(random() % most));
    }
    if (layout.colour_type == PNG_COLOR_TYPE_PALETTE) {
        // A full palette, 16 entries at depth 4, so that every index drawn above has its entry.
        for (unsigned i = 0; i < most; ++i) {
            // The draws inside braces are made from left to right, which keeps the entry the same
            // with every compiler.
            content.palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                       static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())});
        }
    } else if (layout.colour_type == PNG_COLOR_TYPE_GRAY || layout.colour_type == PNG_COLOR_TYPE_RGB) {
        // The first pixel's own samples, one for grey and three for RGB, become the transparent
        // colour, so at least one pixel has to come out transparent.
        content.transparent.assign(content.samples.begin(), content.samples.begin() + channels(layout.colour_type));
    }
    return write_png(layout, content);
}

// The 15 pairs of colour type and bit depth that PNG allows, each plain and interlaced: 30
// layouts.
const std::vector<PngLayout> EVERY_LAYOUT = [] {
    std::vector<PngLayout> layouts;
    const std::vector<std::pair<int, std::vector<int>>> depths = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},   {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
    for (const auto& [colour_type, list] : depths) {
        for (const int depth : list) {
            layouts.push_back({colour_type, depth, false});
            layouts.push_back({colour_type, depth, true});
        }
    }
    return layouts;
}();

TEST(PngDecoder, DecodesEveryLayoutAsLibpng)
{
    for (const PngLayout& layout : EVERY_LAYOUT) {
        // Four pictures a layout, 120 in all; the message names the layout but not the seed.
        for (unsigned seed = 0; seed < 4; ++seed) {
            expect_as_libpng(random_picture(layout, seed), "type " + std::to_string(layout.colour_type) + " depth " +
                                                               std::to_string(layout.bit_depth) +
                                                               (layout.interlaced ? " interlaced" : ""));
        }
    }
}

TEST(PngDecoder, EveryCutIsRefusedOrTakenAsLibpngDoes)
{
    // Two unlike layouts: samples of two bytes spread over the interlace passes, and samples
    // packed two to a byte behind a palette.
    for (const PngLayout layout : {PngLayout{PNG_COLOR_TYPE_RGB_ALPHA, 16, true}, PngLayout{PNG_COLOR_TYPE_PALETTE, 4, false}}) {
        const std::string file = random_picture(layout, 9);
        // Runs from the empty file to the whole one, both included, so cuts inside the signature
        // and between chunks are covered.
        for (std::size_t size = 0; size <= file.size(); ++size) {
            expect_as_libpng(file.substr(0, size), "cut at " + std::to_string(size));
        }
    }
}

TEST(PngDecoder, EveryChangedByteIsRefusedOrTakenAsLibpngDoes)
{
    // A small file, since each of its bytes costs four decodings by each decoder, yet one with
    // tRNS, packed samples and interlacing.
    const std::string file = random_picture({PNG_COLOR_TYPE_GRAY, 2, true}, 3);
    // Starts behind the 8-byte signature. The CRCs are not worked out again, so a change to a
    // chunk's type or data also leaves its CRC wrong.
    for (std::size_t at = 8; at < file.size(); ++at) {
        // One low, one middle and one high bit, then all eight. None of the masks is zero, so the
        // byte differs each time.
        for (const int flip : {0x01, 0x10, 0x80, 0xFF}) {
            std::string changed = file;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            expect_as_libpng(changed, "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
        }
    }
}

// No heap: the decoder's memory is the object, the same for every picture.
TEST(PngDecoder, HoldsAFixedFewHundredKilobytes)
{
    // An upper bound of 614,400 bytes rather than the exact size, which may differ between
    // compilers.
    EXPECT_LT(sizeof(pixfold::PngDecoder), std::size_t{600} << 10);
}

}  // namespace

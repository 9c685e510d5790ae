// decode_png against a plain model of what each PNG colour type, bit depth,
// transparency chunk and interlace stores, against files holding every other
// kind of chunk, and against broken and huge files.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "png_picture.hpp"
#include "png_writer.hpp"

namespace {

using namespace pixfold;

// Builds small random pictures, works out with a plain model the RGBA bytes each one should show,
// has write_png store them and compares what decode_png gives back. fixture makes both the stored
// samples and the expected bytes from one Layout, so a picture and its answer stay in step. The
// tests about chunks cut a written file apart with chunks_of, insert or damage a chunk, join the
// pieces behind the signature and decode again. The tests of refusals start from small_picture or
// from headers that only claim a size. Nothing is shared between tests but constants.
struct Layout {
    const char* name;
    PngLayout layout;
    bool with_transparency_chunk;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Layout; without it a failure would print the struct as raw bytes.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

constexpr std::uint32_t WIDTH = 13;  // odd sizes: part-filled bytes, every Adam7 pass partly empty
constexpr std::uint32_t HEIGHT = 7;

// Samples stored per pixel. Grey and palette pictures both fall to the default: one grey value or
// one palette index.
int channels(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// A sample of `bit_depth` bits as 8 bits: the fraction of full scale, so
// 1-bit 1 is 255 and 4-bit 5 is 85; 16-bit samples are all multiples of 257
// here, which makes their 8-bit value exact.
std::uint8_t eight_bits(std::uint16_t sample, int bit_depth)
{
    // Full scale is 1 for 1 bit, 3 for 2 bits, 65535 for 16. A 2-bit 2 becomes 2 * 255 / 3 = 170.
    // The product is unsigned and at most 65535 * 255, which fits 32 bits. A 16-bit 257 * k gives
    // back exactly k, since 65535 is 257 * 255.
    const unsigned full = (1u << bit_depth) - 1;
    return static_cast<std::uint8_t>(sample * 255u / full);
}

struct Fixture {
    PngContent content;
    std::vector<std::uint8_t> rgba;  // what the file shows, 8 bits a sample
};

// Fills the samples row by row, then walks them again to work out what each pixel shows. The model
// uses the stored samples directly and no PNG code, so it can't share a mistake with the decoder.
Fixture fixture(const Layout& l)
{
    const int depth = l.layout.bit_depth;
    const int colour_type = l.layout.colour_type;
    // The seed depends on colour type and depth alone, so a layout gives the same picture in each
    // call and run. Interlacing and the transparency chunk do not enter it: Rgb8 and
    // Rgb8Interlaced hold the same samples.
    std::mt19937 random(static_cast<unsigned>(colour_type * 100 + depth));
    auto sample = [&] {
        if (depth == 16) {
            // 257 * 255 is 65535, so the largest value still fits 16 bits.
            return static_cast<std::uint16_t>(257 * (random() % 256));
        }
        return static_cast<std::uint16_t>(random() % (1u << depth));
    };
    Fixture f;
    f.content.width = WIDTH;
    f.content.height = HEIGHT;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        // The palette has an entry for each value of `depth` bits, so no random sample can index
        // past its end.
        for (unsigned i = 0; i < (1u << depth); ++i) {
            // Entries 0, 3, 6... are opaque, 1, 4, 7... fully transparent, the rest random. Even a
            // 1-bit palette thus has one opaque and one invisible entry.
            const auto alpha = static_cast<std::uint8_t>(i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : random() % 256);
            f.content.palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                         static_cast<std::uint8_t>(random()), alpha});
        }
    }
    const int count = channels(colour_type);
    for (std::uint32_t pixel = 0; pixel < WIDTH * HEIGHT; ++pixel) {
        for (int c = 0; c < count; ++c) {
            f.content.samples.push_back(sample());
        }
    }
    if (l.with_transparency_chunk) {
        // The colour of the second pixel, so at least it is transparent.
        f.content.transparent.assign(f.content.samples.begin() + count, f.content.samples.begin() + 2 * count);
    }
    for (std::uint32_t pixel = 0; pixel < WIDTH * HEIGHT; ++pixel) {
        // The first of this pixel's `count` samples: pixel 2 of an RGB picture starts at sample 6.
        const std::uint16_t* s = f.content.samples.data() + pixel * static_cast<unsigned>(count);
        std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
        switch (colour_type) {
        case PNG_COLOR_TYPE_PALETTE: {
            const PaletteEntry& entry = f.content.palette[s[0]];
            red = entry.red, green = entry.green, blue = entry.blue, alpha = entry.alpha;
            break;
        }
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            red = green = blue = eight_bits(s[0], depth);
            alpha = count == 2 ? eight_bits(s[1], depth) : 255;
            break;
        default:
            red = eight_bits(s[0], depth), green = eight_bits(s[1], depth), blue = eight_bits(s[2], depth);
            alpha = count == 4 ? eight_bits(s[3], depth) : 255;
        }
        // Compared at the file's own depth, before scaling to 8 bits, and in all channels: one
        // differing sample leaves the pixel opaque.
        if (!f.content.transparent.empty() && std::equal(s, s + count, f.content.transparent.begin())) {
            alpha = 0;
        }
        f.rgba.insert(f.rgba.end(), {red, green, blue, alpha});
    }
    return f;
}

// Adds nothing to googletest's base; it gives the parameterised tests a suite name of their own.
class EveryLayout : public testing::TestWithParam<Layout> {};

TEST_P(EveryLayout, DecodesToTheColoursItStores)
{
    const Fixture f = fixture(GetParam());
    const std::string file = write_png(GetParam().layout, f.content);
    const DecodedPng png = decode_png({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    // Status and size are asserted, not just expected, because the loop below reads 4 * 13 * 7 =
    // 364 bytes through a bare pointer.
    ASSERT_EQ(png.status, PngStatus::ok) << png.detail.data();
    ASSERT_EQ(png.width, WIDTH);
    ASSERT_EQ(png.height, HEIGHT);
    for (std::size_t pixel = 0; pixel < WIDTH * HEIGHT; ++pixel) {
        const std::uint8_t* got = png.pixels.data() + 4 * pixel;
        const std::uint8_t* want = f.rgba.data() + 4 * pixel;
        EXPECT_EQ(got[3], want[3]) << "alpha of pixel " << pixel;
        // Where nothing shows, the colour does not matter.
        if (want[3] != 0) {
            // As vectors of int, the three channels show up in a failure together and as numbers.
            EXPECT_EQ((std::vector<int>{got[0], got[1], got[2]}), (std::vector<int>{want[0], want[1], want[2]}))
                << "colour of pixel " << pixel;
        }
    }
}

// Names for the last member of PngLayout, to keep the tables below readable.
constexpr bool PLAIN = false;
constexpr bool ADAM7 = true;

// Each bit depth PNG allows for each colour type appears once without interlacing. Rgb8Interlaced
// also carries a transparency chunk, which its name does not say. The names become part of the
// test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Png, EveryLayout,
    testing::Values(Layout{"Grey1", {PNG_COLOR_TYPE_GRAY, 1, PLAIN}, false},
                    Layout{"Grey2", {PNG_COLOR_TYPE_GRAY, 2, PLAIN}, false},
                    Layout{"Grey4", {PNG_COLOR_TYPE_GRAY, 4, PLAIN}, false},
                    Layout{"Grey8", {PNG_COLOR_TYPE_GRAY, 8, PLAIN}, false},
                    Layout{"Grey16", {PNG_COLOR_TYPE_GRAY, 16, PLAIN}, false},
                    Layout{"Grey8Transparent", {PNG_COLOR_TYPE_GRAY, 8, PLAIN}, true},
                    Layout{"Grey16Transparent", {PNG_COLOR_TYPE_GRAY, 16, PLAIN}, true},
                    Layout{"GreyAlpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, PLAIN}, false},
                    Layout{"GreyAlpha16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16, PLAIN}, false},
                    Layout{"Rgb8", {PNG_COLOR_TYPE_RGB, 8, PLAIN}, false},
                    Layout{"Rgb16", {PNG_COLOR_TYPE_RGB, 16, PLAIN}, false},
                    Layout{"Rgb8Transparent", {PNG_COLOR_TYPE_RGB, 8, PLAIN}, true},
                    Layout{"Rgba8", {PNG_COLOR_TYPE_RGB_ALPHA, 8, PLAIN}, false},
                    Layout{"Rgba16", {PNG_COLOR_TYPE_RGB_ALPHA, 16, PLAIN}, false},
                    Layout{"Palette1", {PNG_COLOR_TYPE_PALETTE, 1, PLAIN}, false},
                    Layout{"Palette2", {PNG_COLOR_TYPE_PALETTE, 2, PLAIN}, false},
                    Layout{"Palette4", {PNG_COLOR_TYPE_PALETTE, 4, PLAIN}, false},
                    Layout{"Palette8", {PNG_COLOR_TYPE_PALETTE, 8, PLAIN}, false},
                    Layout{"Grey1Interlaced", {PNG_COLOR_TYPE_GRAY, 1, ADAM7}, false},
                    Layout{"Palette4Interlaced", {PNG_COLOR_TYPE_PALETTE, 4, ADAM7}, false},
                    Layout{"Rgb8Interlaced", {PNG_COLOR_TYPE_RGB, 8, ADAM7}, true},
                    Layout{"Rgba16Interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 16, ADAM7}, false}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

DecodedPng decode(const std::string& file)
{
    return decode_png({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

// A real, compressed picture to break.
std::string small_picture()
{
    // The layout is given twice, once for the file and once for the samples; the two must agree,
    // because the colour type sets how many samples a pixel has.
    return write_png({PNG_COLOR_TYPE_RGB_ALPHA, 8, PLAIN}, fixture({"", {PNG_COLOR_TYPE_RGB_ALPHA, 8, PLAIN}, false}).content);
}

TEST(PngDecoding, RefusesWhatIsNotAPng)
{
    // Nothing at all, a signature one byte short, another image format, and a signature that goes
    // wrong at its fifth byte. In the last the chunks that follow are whole, so only the signature
    // can be the reason for the refusal.
    for (const std::string& file : {std::string(), PNG_SIGNATURE.substr(0, 7), std::string("P6\n256 64\n255\n"),
                                    std::string("\x89PNG\n\x1a\n\n") + small_picture().substr(8)}) {
        EXPECT_EQ(decode(file).status, PngStatus::not_png) << testing::PrintToString(file);
    }
}

TEST(PngDecoding, EveryCutOfAFileIsRefused)
{
    const std::string file = small_picture();
    // IEND has no data, so it takes 12 bytes: length, type and CRC.
    const std::size_t end_chunk = file.size() - 12;
    // Starts at 8 because anything shorter lacks part of the signature and is not_png instead. The
    // longest cut lacks a single byte of the chunk before IEND.
    for (std::size_t size = 8; size < end_chunk; ++size) {
        const DecodedPng png = decode(file.substr(0, size));
        EXPECT_TRUE(png.status == PngStatus::truncated || png.status == PngStatus::damaged)
            << "cut at " << size << ": " << static_cast<int>(png.status);
    }
    // 8 bytes of signature, 8 of length and type and 4 of width: the file ends inside IHDR's data.
    EXPECT_EQ(decode(file.substr(0, 20)).status, PngStatus::truncated);
    // The pixels are all there; only the end chunk is missing.
    EXPECT_EQ(decode(file.substr(0, end_chunk)).status, PngStatus::ok);
}

TEST(PngDecoding, TellsWhatIsDamaged)
{
    std::string bad_crc = small_picture();
    // Signature, length, type and data take 8 + 4 + 4 + 13 = 29 bytes, so the CRC has indices 29
    // to 32. One flipped bit there spoils the check while the header's values stay good.
    bad_crc[29] = static_cast<char>(bad_crc[29] ^ 1);  // the last byte of IHDR's CRC
    const DecodedPng crc = decode(bad_crc);
    EXPECT_EQ(crc.status, PngStatus::damaged);
    EXPECT_STREQ(crc.detail.data(), "IHDR: CRC error");

    // The 25 bytes after the signature are the whole IHDR chunk. With a good header and
    // well-formed chunks, only inflating the pixels can fail.
    const std::string header = png_claiming_size(4, 4).substr(8, 25);
    const DecodedPng zlib = decode(PNG_SIGNATURE + header + png_chunk("IDAT", "not deflate data") + png_chunk("IEND", ""));
    EXPECT_EQ(zlib.status, PngStatus::damaged);
    // Only that there is a message is checked, so its wording may change.
    EXPECT_NE(zlib.detail[0], '\0');

    // PNG allows sides from 1 to 2^31 - 1; these two lie just outside either end.
    EXPECT_EQ(decode(png_claiming_size(0, 4)).status, PngStatus::damaged);
    EXPECT_EQ(decode(png_claiming_size(4, 0x80000000u)).status, PngStatus::damaged);
}

TEST(PngDecoding, RefusesPicturesBeyondTheLimitsBeforeTakingTheirMemory)
{
    struct Size {
        std::uint32_t width, height;
    };
    // 16385 x 16385 is 268,468,225 pixels, 32,769 more than 16384 x 16384. The two middle sizes go
    // one past the side limit, once in each direction.
    for (const Size size : {Size{100000, 100000}, Size{pixfold::MAX_PICTURE_SIDE + 1, 1},
                            Size{1, pixfold::MAX_PICTURE_SIDE + 1}, Size{16385, 16385}}) {
        const DecodedPng png = decode(png_claiming_size(size.width, size.height));
        EXPECT_EQ(png.status, PngStatus::too_large) << size.width << " x " << size.height;
        // The claimed size is still reported with the refusal, though no pixels are.
        EXPECT_EQ(png.width, size.width);
        EXPECT_EQ(png.height, size.height);
        EXPECT_TRUE(png.pixels.empty());
    }
}

TEST(PngDecoding, TakesAPictureAsWideAsTheLimit)
{
    // One row of alternating 0 and 1 samples, so a pixel shifted by one place would show.
    PngContent content{pixfold::MAX_PICTURE_SIDE, 1, {}, {}, {}};
    for (std::uint32_t x = 0; x < content.width; ++x) {
        content.samples.push_back(static_cast<std::uint16_t>(x % 2));
    }
    const DecodedPng png = decode(write_png({PNG_COLOR_TYPE_GRAY, 1, PLAIN}, content));
    ASSERT_EQ(png.status, PngStatus::ok) << png.detail.data();
    EXPECT_EQ(png.pixels.data()[4 * 1], 255);
    // x = width - 2 has the parity of the width, so black is right here as long as
    // MAX_PICTURE_SIDE is even.
    EXPECT_EQ(png.pixels.data()[4 * (content.width - 2)], 0);
}

// A picture's chunks, each whole: length, type, data and CRC.
std::vector<std::string> chunks_of(const std::string& file)
{
    std::vector<std::string> chunks;
    // Steps by each chunk's own length and stops when fewer than 12 bytes, the smallest chunk, are
    // left.
    for (std::size_t at = PNG_SIGNATURE.size(); at + 12 <= file.size();) {
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended and spilling
        // into the higher bits of the length.
        const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(file[at + i])}; };
        // The length field counts the data only: IHDR's 0, 0, 0, 13 gives 25 bytes in all.
        const std::size_t size = 12 + (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
        chunks.push_back(file.substr(at, size));
        at += size;
    }
    return chunks;
}

std::string with_bad_crc(std::string chunk)
{
    // A chunk ends with its CRC, so the flipped bit leaves length, type and data as they were.
    chunk.back() = static_cast<char>(chunk.back() ^ 1);
    return chunk;
}

std::string deflated(const std::string& text)
{
    std::string out(compressBound(static_cast<uLong>(text.size())), '\0');
    // Goes in as the room in `out` and comes back as the bytes used, to which the string is then
    // cut.
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// Every chunk the pixels do not need, known to libpng or not, plausible or
// not: text inflating to megabytes, a profile that is none, a palette
// suggestion, the animation's chunks, settings out of range.
std::vector<std::string> chunks_passed_over()
{
    const std::string megabyte(1U << 20, 'A');
    // Among the settings out of range are a rendering intent of 7, where sRGB defines 0 to 3, and
    // 0x11 = 17 significant bits a sample in sBIT.
    return {
        png_chunk("tEXt", "Comment\0hello"),
        png_chunk("zTXt", std::string("Comment\0\0", 9) + deflated(megabyte)),
        png_chunk("iTXt", std::string("Comment\0\1\0en\0Note\0", 17) + deflated(megabyte)),
        png_chunk("iCCP", std::string("icc\0\0", 5) + deflated("not a colour profile")),
        png_chunk("sPLT", std::string("suggested\0\x08", 11) + std::string(6 * 300, '\x7f')),
        png_chunk("eXIf", "MM\0*garbage"),
        png_chunk("gAMA", std::string("\0\0\x27\x10", 4)),  // 0.1, far from anything a file means
        png_chunk("sRGB", std::string("\x07", 1)),
        png_chunk("cHRM", std::string(32, '\xff')),
        png_chunk("sBIT", std::string("\x11\x11\x11", 3)),
        png_chunk("bKGD", std::string(1, '\xff')),
        png_chunk("hIST", std::string(7, '\1')),
        png_chunk("pHYs", std::string(9, '\1')),
        png_chunk("tIME", std::string(7, '\xff')),
        png_chunk("acTL", std::string("\0\0\0\2\0\0\0\0", 8)),
        png_chunk("fcTL", std::string(26, '\0')),
        png_chunk("fdAT", std::string("\0\0\0\1", 4) + deflated(std::string(WIDTH * HEIGHT, '\0'))),
        png_chunk("cICP", std::string(4, '\xff')),
        png_chunk("prVt", std::string(100, '\x55')),
    };
}

// The inner Layout's own name stays empty in the table below; this outer one names the test.
struct ChunkLayout {
    const char* name;
    Layout layout;
};

void PrintTo(const ChunkLayout& layout, std::ostream* os) { *os << layout.name; }

class PassedOver : public testing::TestWithParam<ChunkLayout> {};

// Each such chunk, right after IHDR, with a bad CRC there too, and before
// IHDR, leaves the pixels the plain file holds, transparency included.
TEST_P(PassedOver, ChunksThePixelsDoNotNeedChangeNothing)
{
    const Fixture f = fixture(GetParam().layout);
    const std::vector<std::string> plain = chunks_of(write_png(GetParam().layout.layout, f.content));
    // 19 chunks, each with a good and a bad CRC and in two places, make 76 files for each layout.
    for (const std::string& extra : chunks_passed_over()) {
        for (const std::string& placed : {extra, with_bad_crc(extra)}) {
            // IHDR is the first chunk of the plain file, so inserting at 1 puts the extra one
            // right behind it and at 0 in front.
            for (const std::size_t at : {std::size_t{1}, std::size_t{0}}) {
                // A fresh copy for each file, so that one extra chunk is tried at a time.
                std::vector<std::string> chunks = plain;
                chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), placed);
                std::string file = PNG_SIGNATURE;
                for (const std::string& chunk : chunks) {
                    file += chunk;
                }
                // Bytes 4 to 7 of a chunk are its type, after the length.
                const std::string where = extra.substr(4, 4) + (placed == extra ? "" : " with a bad CRC") +
                                          (at == 0 ? " before IHDR" : " after IHDR");
                const DecodedPng png = decode(file);
                ASSERT_EQ(png.status, PngStatus::ok) << where << ": " << png.detail.data();
                // Stricter than EveryLayout: the colours of fully transparent pixels have to match
                // too.
                EXPECT_TRUE(std::equal(f.rgba.begin(), f.rgba.end(), png.pixels.data())) << where;
            }
        }
    }
}

// Three pictures with transparency, each stored another way: palette alphas, one grey value, and
// one colour in an interlaced file.
INSTANTIATE_TEST_SUITE_P(Png, PassedOver,
                         testing::Values(ChunkLayout{"Palette4", {"", {PNG_COLOR_TYPE_PALETTE, 4, PLAIN}, false}},
                                         ChunkLayout{"Grey16Transparent", {"", {PNG_COLOR_TYPE_GRAY, 16, PLAIN}, true}},
                                         ChunkLayout{"Rgb8Interlaced", {"", {PNG_COLOR_TYPE_RGB, 8, ADAM7}, true}}),
                         [](const testing::TestParamInfo<ChunkLayout>& info) { return std::string(info.param.name); });

// The chunks the pixels need keep libpng's rules: a bad CRC in IHDR, PLTE or
// IDAT refuses the file, one in tRNS leaves the transparency out, and a
// critical chunk libpng does not know refuses the file.
TEST(PngDecoding, ChunksOfThePixelsKeepTheirRules)
{
    // A palette picture with alphas holds all four kinds of chunk tried here: IHDR, PLTE, tRNS and
    // IDAT.
    const Layout palette{"", {PNG_COLOR_TYPE_PALETTE, 4, PLAIN}, false};
    const Fixture f = fixture(palette);
    const std::vector<std::string> plain = chunks_of(write_png(palette.layout, f.content));
    // The tests below pick chunks by index, so the order is asserted first; a writer that added a
    // chunk would otherwise have the wrong one damaged.
    ASSERT_EQ(plain[1].substr(4, 4), "PLTE");
    ASSERT_EQ(plain[2].substr(4, 4), "tRNS");
    ASSERT_EQ(plain[3].substr(4, 4), "IDAT");
    const auto file_of = [](const std::vector<std::string>& chunks) {
        std::string file = PNG_SIGNATURE;
        for (const std::string& chunk : chunks) {
            file += chunk;
        }
        return file;
    };
    // IHDR, PLTE and IDAT. Index 2, tRNS, is left out because the file survives its loss; it is
    // tried last.
    for (const std::size_t damaged : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        std::vector<std::string> chunks = plain;
        chunks[damaged] = with_bad_crc(chunks[damaged]);
        const DecodedPng png = decode(file_of(chunks));
        EXPECT_EQ(png.status, PngStatus::damaged);
        EXPECT_EQ(std::string(png.detail.data()), plain[damaged].substr(4, 4) + ": CRC error");
    }

    std::vector<std::string> critical = plain;
    // A capital first letter marks a chunk as critical in PNG, unlike prVt above, which may be
    // skipped.
    critical.insert(critical.begin() + 1, png_chunk("CRIt", "x"));
    const DecodedPng refused = decode(file_of(critical));
    EXPECT_EQ(refused.status, PngStatus::damaged);
    EXPECT_STREQ(refused.detail.data(), "CRIt: unhandled critical chunk");

    std::vector<std::string> opaque = plain;
    opaque[2] = with_bad_crc(opaque[2]);
    const DecodedPng png = decode(file_of(opaque));
    ASSERT_EQ(png.status, PngStatus::ok) << png.detail.data();
    for (std::size_t i = 0; i < f.rgba.size(); ++i) {
        // Each fourth byte is alpha and must now be 255. The colours stay those of the palette,
        // even for entries such as 1 whose alpha was 0, so nothing else may be lost with tRNS.
        EXPECT_EQ(png.pixels.data()[i], i % 4 == 3 ? 255 : f.rgba[i]) << "byte " << i;
    }
}

}  // namespace

// pixprep as a process on every format it reads: each file is written here
// by a writer of its own (BMP and GIF by hand, from the formats' layouts;
// WebP by libwebp's lossless encoder; JPEG by libjpeg's encoder), from a
// picture the test knows, and the frame pixprep writes is held against the
// core's preparation of that picture: what the reader gives must be the
// picture's own pixels, row for row. GIF animations are held against a
// model of the canvas drawn frame by frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifdef PIXFOLD_READS_WEBP
#include <webp/encode.h>
#endif

#include "photo_writer.hpp"
#include "pixfold_player.h"
#include "pixfold/convert.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/prepare.hpp"
#include "pixprep_command.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

using namespace pixfold;

// Rows run from the top without padding, each pixel as red, green, blue and alpha.
struct Rgba {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // 4 a pixel

    // Does not check its arguments: an x past the width lands in the next row. In a picture 301
    // wide, pixel (2, 1) starts at byte 4 * (301 + 2) = 1212.
    std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return pixels.data() + 4 * (std::size_t{y} * width + x); }
};

// The expected side of the comparisons: the core prepares the known pixels within this process, so
// a difference from pixprep's output points to the reading or the options. A failure is noted with
// EXPECT, as gtest's ASSERT cannot be used in a function that returns a value.
std::string frame_of_picture(const Rgba& picture, const PrepareOptions& options = {})
{
    LitPicture lit;
    EXPECT_EQ(prepare_picture({picture.pixels.data(), picture.width, picture.height}, options, lit),
              PrepareStatus::ok);
    const DisplayImage frame = frame_of(lit);
    return {frame.begin(), frame.end()};
}

// The tests take the engine's raw values and no standard distribution, whose results differ
// between libraries; the engine's sequence is fixed by the standard, so a seed gives the same
// picture everywhere.
std::uint32_t next(std::mt19937& random) { return static_cast<std::uint32_t>(random()); }

// Low byte first, as both BMP and GIF store their numbers; bits above the sixteenth are dropped.
void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// ---- BMP -----------------------------------------------------------------

struct BmpKind {
    const char* name;
    std::uint32_t header_size;  // 12, 40, 108 or 124
    std::uint32_t depth;
    std::uint32_t compression;   // 0, or 3 for bit fields
    std::uint32_t masks[4];      // for bit fields: red, green, blue, alpha
    // Told to the reader by a negative height. The 12-byte header is written without that sign, so
    // a kind of that size must leave this false.
    bool top_down;
};

// How many bits a field holds and where it starts.
struct FieldBits {
    std::uint32_t shift, bits;
};
// Expects the mask's bits to be side by side: 0x07E0 gives shift 5 and 6 bits. An empty mask gives
// 0 and 0, which callers take as a missing field.
FieldBits bits_of(std::uint32_t mask)
{
    FieldBits field{0, 0};
    while (mask != 0 && (mask >> field.shift & 1U) == 0) {
        ++field.shift;
    }
    // The bound of 32 comes first because a mask such as 0xFF000000 reaches the top bit, and
    // shifting a 32-bit value by 32 is undefined.
    while (field.shift + field.bits < 32 && (mask >> (field.shift + field.bits) & 1U) != 0) {
        ++field.bits;
    }
    return field;
}

// A value of `bits` bits widened to 8, by repeating its bits, as browsers do.
std::uint8_t widened(std::uint32_t value, std::uint32_t bits)
{
    // With 5 bits the shifts are 3 and -2, so 22 becomes 176 | 5 = 181. With 10 bits the only
    // shift is -2, which keeps the top 8. `bits` must not be 0, or the shift would never move and
    // the loop never end.
    std::uint32_t wide = 0;
    for (std::int32_t shift = 8 - static_cast<std::int32_t>(bits); shift > -static_cast<std::int32_t>(bits);
         shift -= static_cast<std::int32_t>(bits)) {
        wide |= shift >= 0 ? value << shift : value >> -shift;
    }
    return static_cast<std::uint8_t>(wide & 0xFF);
}

// A random picture of `kind` and its file; the picture holds what the file
// means, pixel by pixel.
std::string write_bmp(const BmpKind& kind, std::uint32_t width, std::uint32_t height, std::uint32_t seed,
                      Rgba& picture)
{
    std::mt19937 random(seed);
    picture = {width, height, std::vector<std::uint8_t>(4 * std::size_t{width} * height)};
    const bool paletted = kind.depth <= 8;
    // Depths 1 and 4 get full tables of 2 and 16 colours. Depth 8 leaves the indices 200 to 255
    // without an entry, and deeper kinds have no table at all.
    const std::uint32_t colours = paletted ? (1U << kind.depth) - (kind.depth == 8 ? 56 : 0) : 0;  // 200 of 256
    std::vector<std::uint8_t> palette;
    for (std::uint32_t i = 0; i < colours; ++i) {
        for (int c = 0; c < 3; ++c) {
            palette.push_back(static_cast<std::uint8_t>(next(random)));
        }
    }
    // Rows are padded to whole 4-byte words. At a width of 301, 1 bit a pixel gives (301 + 31) /
    // 32 * 4 = 40 bytes, and 24 bits give 904, of which 903 hold samples.
    const std::uint32_t stride = (width * kind.depth + 31) / 32 * 4;
    std::string rows(std::size_t{stride} * height, '\0');
    std::uint32_t masks[4] = {kind.masks[0], kind.masks[1], kind.masks[2], kind.masks[3]};
    // Without bit fields the layout is fixed by the depth: 5-5-5 for 16 bits, 8-8-8 for 32. The
    // masks are filled in only in this local copy, which drives the pixels below.
    if (kind.compression == 0 && kind.depth == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    } else if (kind.compression == 0 && kind.depth == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        // BMP rows normally start with the bottom one, so picture row 0 is stored last unless the
        // kind is top-down.
        char* stored = rows.data() + std::size_t{stride} * (kind.top_down ? y : height - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = picture.at(x, y);
            pixel[3] = 255;
            if (paletted) {
                // Now and then an index past the palette's entries: black.
                const std::uint32_t index = next(random) % (kind.depth == 8 ? 256 : colours);
                // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 3 starts at bit
                // 12: byte 1, shifted by 8 - 4 - 4 = 0, the low half. The rows start as zeros, so
                // a pixel can be added with an OR.
                const std::size_t bit = std::size_t{x} * kind.depth;
                const auto before = static_cast<std::uint32_t>(static_cast<unsigned char>(stored[bit / 8]));
                stored[bit / 8] = static_cast<char>(before | index << (8 - kind.depth - bit % 8));
                for (std::uint32_t c = 0; c < 3; ++c) {
                    pixel[c] = index < colours ? palette[3 * index + 2 - c] : 0;  // stored blue first
                }
            } else if (kind.depth == 24) {
                for (std::uint32_t c = 0; c < 3; ++c) {
                    const auto value = static_cast<std::uint8_t>(next(random));
                    // Blue comes first in the file, so red (c = 0) goes into the third byte.
                    stored[3 * x + 2 - c] = static_cast<char>(value);
                    pixel[c] = value;
                }
            } else {
                std::uint32_t value = 0;
                for (int c = 0; c < 4; ++c) {
                    const FieldBits field = bits_of(masks[c]);
                    const std::uint32_t sample = field.bits == 0 ? 0 : next(random) & ((1U << field.bits) - 1);
                    value |= sample << field.shift;
                    // A missing colour field reads as 0 and a missing alpha field as opaque.
                    // Checking for 0 bits here also keeps `widened` from being called with a width
                    // it cannot handle.
                    pixel[c] = field.bits == 0 ? (c == 3 ? 255 : 0) : widened(sample, field.bits);
                }
                // Bits outside every mask are filled with noise, so a reader that gives them a
                // meaning, such as taking the unused top byte of a plain 32-bit pixel for alpha,
                // produces a different frame.
                value |= static_cast<std::uint32_t>(next(random)) & ~(masks[0] | masks[1] | masks[2] | masks[3]);
                for (std::uint32_t b = 0; b < kind.depth / 8; ++b) {
                    stored[kind.depth / 8 * x + b] = static_cast<char>(value >> (8 * b));
                }
            }
        }
    }
    std::string header;
    put32(header, kind.header_size);
    // This short header has 16-bit sizes and no field for compression or the number of colours.
    // That a table has only 200 entries shows just in where the pixels start: 14 + 12 + 600 = 626.
    if (kind.header_size == 12) {
        put16(header, width);
        put16(header, height);
        put16(header, 1);
        put16(header, kind.depth);
    } else {
        put32(header, width);
        // A top-down height is stored as its two's complement: 77 rows become 0xFFFFFFB3.
        put32(header, kind.top_down ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)) : height);
        put16(header, 1);
        put16(header, kind.depth);
        put32(header, kind.compression);
        put32(header, static_cast<std::uint32_t>(rows.size()));
        put32(header, 2835);
        put32(header, 2835);
        // 0 stands for the full table of the depth, so only the table of 200 colours states its
        // count.
        put32(header, paletted && colours != (1U << kind.depth) ? colours : 0);
        put32(header, 0);
        // The longer headers hold all four masks themselves, right after the first 40 bytes, and
        // are padded with zeros to their full size. A 40-byte header is instead followed by three
        // masks, without alpha, which still count towards where the pixels start.
        if (kind.header_size > 40) {
            for (const std::uint32_t mask : kind.masks) {
                put32(header, mask);
            }
            header.resize(kind.header_size, '\0');
        } else if (kind.compression == 3) {
            for (int c = 0; c < 3; ++c) {
                put32(header, kind.masks[c]);
            }
        }
    }
    std::string table;
    for (std::uint32_t i = 0; i < colours; ++i) {
        table.append(reinterpret_cast<const char*>(palette.data() + 3 * i), 3);
        // Entries take 4 bytes, the last unused, except after the 12-byte header, where they take
        // 3.
        if (kind.header_size != 12) {
            table += '\0';
        }
    }
    std::string file = "BM";
    // The 14 bytes in front are the file header written below: "BM", the file's size, a reserved
    // zero and this offset.
    const auto pixels_at = static_cast<std::uint32_t>(14 + header.size() + table.size());
    put32(file, static_cast<std::uint32_t>(pixels_at + rows.size()));
    put32(file, 0);
    put32(file, pixels_at);
    return file + header + table + rows;
}

// Other tests take the plain 24-bit kind from here as BMP_KINDS[6], so a new kind belongs after
// it.
const BmpKind BMP_KINDS[] = {
    {"1 bit", 40, 1, 0, {}, false},
    {"4 bits", 40, 4, 0, {}, false},
    {"8 bits, 200 colours", 40, 8, 0, {}, false},
    {"8 bits, OS/2", 12, 8, 0, {}, false},
    {"16 bits, 5-5-5", 40, 16, 0, {}, false},
    {"16 bits, 5-6-5", 40, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, false},
    {"24 bits", 40, 24, 0, {}, false},
    {"24 bits, top-down", 40, 24, 0, {}, true},
    {"32 bits", 40, 32, 0, {}, false},
    {"32 bits, alpha field", 124, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, true},
    {"32 bits, 10-10-10-2", 108, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, false},
};

TEST(PictureFormats, EveryCommonBmpGivesItsPixels)
{
    const WorkFolder folder;
    // Each kind gets a seed of its own, so a file left over from the kind before could not match
    // the next one's picture.
    std::uint32_t seed = 1;
    for (const BmpKind& kind : BMP_KINDS) {
        SCOPED_TRACE(kind.name);
        Rgba picture;
        // Odd widths, so rows end within a byte and are padded.
        write_whole_file(folder.path("picture.bmp"), write_bmp(kind, 301, 77, seed++, picture));
        const CommandResult result = pixprep({"-d", "floyd-steinberg", folder.path("picture.bmp"), folder.path("out.lcd")});
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.exit_status, 0);
        // The command names only the dithering, so stretching and 128 must be what pixprep uses
        // unasked. Error diffusion carries each pixel's rounding on to its neighbours, so one
        // wrong pixel can show up in places beyond its own.
        EXPECT_EQ(read_whole_file(folder.path("out.lcd")), frame_of_picture(picture, {Fit::stretch, {128, Dithering::floyd_steinberg}}));
    }
}

TEST(PictureFormats, BrokenBmpFilesAreRefusedSayingWhy)
{
    Rgba picture;
    // 40 pixels of 24 bits make exactly 120 bytes, a multiple of 4, so the rows have no padding
    // and the single byte cut off below is a real sample.
    const std::string bmp = write_bmp(BMP_KINDS[6], 40, 30, 2, picture);
    std::string rle = bmp;
    // The compression field starts 16 bytes into the info header, after the 14 of the file header;
    // the depth, changed further down, is at 14 + 14 = 28. Both values fit in the field's low
    // byte, so changing one byte is enough.
    rle[30] = 1;  // the compression: RLE8, which needs 8 bits a pixel
    std::string jpeg = bmp;
    jpeg[30] = 4;  // a JPEG inside
    std::string depth = bmp;
    depth[28] = 7;
    const struct {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"cut in the rows", bmp.substr(0, bmp.size() - 1), "truncated BMP file"},
        {"cut in the header", bmp.substr(0, 20), "truncated BMP file"},
        {"RLE8 of 24 bits", rle, "damaged BMP file: run-length compression of the wrong depth or top-down"},
        {"JPEG inside", jpeg, "damaged BMP file: compressed BMP files are not read"},
        {"7 bits a pixel", depth, "damaged BMP file: unknown number of bits a pixel"},
    };
    const WorkFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_whole_file(folder.path("broken.bmp"), c.file);
        const CommandResult result = pixprep({folder.path("broken.bmp"), folder.path("out.lcd")});
        EXPECT_EQ(result.standard_error, "pixprep: " + folder.path("broken.bmp") + ": " + c.message + "\n");
        EXPECT_EQ(result.exit_status, 3);
        // A refused picture must leave no output. The folder is shared by all the cases, so a file
        // left by one would fail those after it too.
        EXPECT_FALSE(std::filesystem::exists(utf8_path(folder.path("out.lcd"))));
    }
}

// Run-length BMPs, RLE8 and RLE4, written by hand: runs (of one index, or
// two by turns), literal runs with their padding, line ends, a move that
// leaves pixels undrawn (transparent, paper), and the end mark.
TEST(PictureFormats, RunLengthBmpsGiveTheirPixels)
{
    // The width is chosen to fit the runs: 13 + 27 pixels in the full rows, and 5 skipped + 35 in
    // the row reached by the move.
    constexpr std::uint32_t WIDTH = 40;
    constexpr std::uint32_t HEIGHT = 6;
    for (const std::uint32_t depth : {8U, 4U}) {
        SCOPED_TRACE(depth);
        std::mt19937 random(depth);
        const std::uint32_t colours = 1U << depth;
        std::vector<std::uint8_t> palette;
        for (std::uint32_t i = 0; i < 3 * colours; ++i) {
            palette.push_back(static_cast<std::uint8_t>(next(random)));
        }
        // All zero, and so transparent, to begin with: what the data never draws stays that way in
        // the expected picture.
        Rgba picture{WIDTH, HEIGHT, std::vector<std::uint8_t>(4 * std::size_t{WIDTH} * HEIGHT, 0)};
        // Takes rows as the file counts them, from the bottom, and turns them round for the
        // picture.
        const auto draw = [&](std::uint32_t x, std::uint32_t row_from_bottom, std::uint32_t index) {
            std::uint8_t* pixel = picture.at(x, HEIGHT - 1 - row_from_bottom);
            for (std::uint32_t c = 0; c < 3; ++c) {
                pixel[c] = palette[3 * index + 2 - c];
            }
            pixel[3] = 255;
        };
        std::string data;
        for (std::uint32_t row = 0; row < HEIGHT; ++row) {
            if (row == 3) {  // a move 5 right and 1 up from the row's start: row 3 undrawn, row 4 from x = 5
                // The braces make a string of these four byte values, zeros included. The end of
                // row 2 left the position at (0, 3), and 5 right and 1 up leads to (5, 4). Setting
                // `row` to 4 lets the loop go on with row 5.
                data += std::string{0, 2, 5, 1};
                row = 4;
                std::uint32_t x = 5;
                const std::uint32_t a = next(random) % colours;
                const std::uint32_t b = next(random) % colours;
                data += static_cast<char>(35);
                data += static_cast<char>(depth == 8 ? a : a << 4 | b);
                for (std::uint32_t i = 0; i < 35; ++i, ++x) {
                    // In RLE4 a run alternates between the byte's high and low halves, starting
                    // with the high one at the run's first pixel. The parity must therefore come
                    // from i, as x starts at the odd column 5.
                    draw(x, row, depth == 8 || i % 2 == 0 ? a : b);
                }
                data += std::string{0, 0};
                continue;
            }
            // A run of 13, then a literal run of the 27 left.
            const std::uint32_t a = next(random) % colours;
            const std::uint32_t b = next(random) % colours;
            data += static_cast<char>(13);
            data += static_cast<char>(depth == 8 ? a : a << 4 | b);
            std::uint32_t x = 0;
            for (; x < 13; ++x) {
                draw(x, row, depth == 8 || x % 2 == 0 ? a : b);
            }
            data += '\0';
            // The count is in pixels, not bytes: 27 pixels take 27 bytes at depth 8 but 14 at
            // depth 4. A literal run has at least 3, because 0, 1 and 2 after a zero byte are the
            // line end, the end mark and the move.
            data += static_cast<char>(27);
            std::string literal;
            for (std::uint32_t i = 0; i < 27; ++i, ++x) {
                const std::uint32_t index = next(random) % colours;
                draw(x, row, index);
                if (depth == 8) {
                    literal += static_cast<char>(index);
                } else if (i % 2 == 0) {
                    literal += static_cast<char>(index << 4);
                } else {
                    literal.back() = static_cast<char>(literal.back() | static_cast<char>(index));
                }
            }
            // Literal data is filled up to an even number of bytes, which the count does not
            // include. Here only depth 8 needs it, going from 27 to 28; the 14 bytes of depth 4
            // are even already.
            if (literal.size() % 2 != 0) {
                literal += '\0';
            }
            data += literal;
            data += std::string{0, 0};
        }
        data += std::string{0, 1};
        std::string header;
        put32(header, 40);
        put32(header, WIDTH);
        put32(header, HEIGHT);
        put16(header, 1);
        put16(header, depth);
        // 1 is RLE8 and 2 is RLE4; each is only valid with its own depth.
        put32(header, depth == 8 ? 1 : 2);
        put32(header, static_cast<std::uint32_t>(data.size()));
        put32(header, 2835);
        put32(header, 2835);
        put32(header, 0);
        put32(header, 0);
        std::string table;
        for (std::uint32_t i = 0; i < colours; ++i) {
            table.append(reinterpret_cast<const char*>(palette.data() + 3 * i), 3);
            table += '\0';
        }
        std::string file = "BM";
        const auto pixels_at = static_cast<std::uint32_t>(14 + header.size() + table.size());
        put32(file, static_cast<std::uint32_t>(pixels_at + data.size()));
        put32(file, 0);
        put32(file, pixels_at);
        file += header + table + data;

        const WorkFolder folder;
        write_whole_file(folder.path("rle.bmp"), file);
        CommandResult result = pixprep({"-d", "bayer", folder.path("rle.bmp"), folder.path("out.lcd")});
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(read_whole_file(folder.path("out.lcd")), frame_of_picture(picture, {Fit::stretch, {128, Dithering::bayer}}));

        // Without its end mark, cut in its data.
        write_whole_file(folder.path("rle.bmp"), file.substr(0, file.size() - 10));
        // The ten bytes cut off are the last line end, the end mark and the final 6 bytes of the
        // last literal run, so the data stops in the middle of that run.
        result = pixprep({folder.path("rle.bmp"), folder.path("out.lcd")});
        EXPECT_EQ(result.standard_error, "pixprep: " + folder.path("rle.bmp") + ": truncated BMP file\n");
        EXPECT_EQ(result.exit_status, 3);
    }
}

// The BMP pixfold reads, made of a frame, gives that frame back.
TEST(PictureFormats, PixfoldsOwnBmpGivesItsFrame)
{
    std::mt19937 random(7);
    DisplayImage frame{};
    // Random bytes make a frame without symmetry, so a flipped, shifted or inverted result cannot
    // pass for the right one.
    for (auto& byte : frame) {
        byte = static_cast<unsigned char>(next(random));
    }
    SourceBlock bitmap{};
    convert_to_bitmap(frame, bitmap);
    const WorkFolder folder;
    write_whole_file(folder.path("frame.bmp"), std::string(bitmap.begin(), bitmap.end()));
    const CommandResult result = pixprep({folder.path("frame.bmp"), folder.path("out.lcd")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("out.lcd")), std::string(frame.begin(), frame.end()));
}

#ifdef PIXFOLD_READS_GIF
// ---- GIF -----------------------------------------------------------------

// LZW codes of 9 bits, every index a code of its own and a clear code every
// 200, so the table never needs a wider code: what a decoder must read.
std::string lzw_data(const std::vector<std::uint8_t>& indices)
{
    std::string packed;
    std::uint32_t bits = 0;
    std::uint32_t count = 0;
    // Codes are packed from the lowest bit up, and fewer than 8 bits wait between calls. The first
    // clear code, 256, gives a byte 0x00 and leaves one bit set; index 5 then makes 5 << 1 | 1,
    // the byte 0x0B, and leaves two bits.
    const auto put_code = [&](std::uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            packed += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    put_code(256);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // The decoder adds an entry for every code after the first that follows a clear, starting
        // at 258. 200 indices add 199 entries, up to 456, which stays below 512, where codes would
        // grow to 10 bits.
        if (i != 0 && i % 200 == 0) {
            put_code(256);
        }
        put_code(indices[i]);
    }
    put_code(257);
    if (count > 0) {
        packed += static_cast<char>(bits & 0xFF);
    }
    // A size of 8 fixes the special codes used above, 256 to clear and 257 to end, and the
    // starting width of 9 bits.
    std::string blocks(1, '\x08');  // the minimum code size
    // The codes travel in blocks of at most 255 bytes, each behind its length; the zero byte added
    // at the end is the empty block that closes them.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        blocks += static_cast<char>(block.size());
        blocks += block;
    }
    return blocks + '\0';
}

// One picture of the animation and where it lies on the canvas. The rectangle may reach past the
// canvas, and `disposal` says what happens to it before the next frame is drawn.
struct GifFrame {
    std::uint32_t left, top, width, height;
    std::uint8_t disposal;     // 1 left, 2 cleared, 3 restored
    int transparent;           // an index, or -1
    bool interlaced;
    std::vector<std::uint8_t> indices;  // row by row, as shown
};

// The palette must have 768 bytes, red first, since the header promises 256 entries whatever is
// passed.
std::string write_gif(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& palette,
                      const std::vector<GifFrame>& frames)
{
    std::string file = "GIF89a";
    put16(file, width);
    put16(file, height);
    file += "\xF7";  // a global colour table of 256 entries
    file += '\0';
    file += '\0';
    file.append(reinterpret_cast<const char*>(palette.data()), palette.size());
    for (const GifFrame& frame : frames) {
        file += "\x21\xF9\x04";
        // The disposal sits above the two lowest bits, and bit 0 says that the transparent index
        // counts: disposal 3 with a transparent index gives 3 << 2 | 1 = 13.
        file += static_cast<char>(frame.disposal << 2 | (frame.transparent >= 0 ? 1 : 0));
        put16(file, 10);
        file += static_cast<char>(frame.transparent >= 0 ? frame.transparent : 0);
        file += '\0';
        file += ',';
        put16(file, frame.left);
        put16(file, frame.top);
        put16(file, frame.width);
        put16(file, frame.height);
        file += static_cast<char>(frame.interlaced ? 0x40 : 0);
        std::vector<std::uint8_t> stored;
        const std::uint32_t starts[] = {0, 4, 2, 1};
        const std::uint32_t steps[] = {8, 8, 4, 2};
        // An interlaced frame is stored in four passes. For 45 rows these are 0, 8 to 40, then 4,
        // 12 to 44, then 2, 6 to 42, then the odd ones: 6 + 6 + 11 + 22 rows, each stored once.
        for (std::size_t pass = 0; pass < (frame.interlaced ? 4U : 1U); ++pass) {
            for (std::uint32_t y = frame.interlaced ? starts[pass] : 0; y < frame.height;
                 y += frame.interlaced ? steps[pass] : 1) {
                const auto row = frame.indices.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * frame.width);
                stored.insert(stored.end(), row, row + frame.width);
            }
        }
        file += lzw_data(stored);
    }
    return file + ';';
}

TEST(PictureFormats, EveryFrameOfAnAnimatedGifAsTheCanvasShowsIt)
{
    constexpr std::uint32_t WIDTH = 120;
    constexpr std::uint32_t HEIGHT = 45;
    std::mt19937 random(11);
    std::vector<std::uint8_t> palette(768);
    for (auto& value : palette) {
        value = static_cast<std::uint8_t>(next(random));
    }
    const auto random_frame = [&](std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height,
                                  std::uint8_t disposal, int transparent, bool interlaced) {
        GifFrame frame{left, top, width, height, disposal, transparent, interlaced, {}};
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            // At least about a quarter of the pixels get index 7, so frames that treat it as
            // transparent are full of holes showing what lies below.
            frame.indices.push_back(static_cast<std::uint8_t>(next(random) % 4 == 0 ? 7 : next(random)));
        }
        return frame;
    };
    const std::vector<GifFrame> frames = {
        random_frame(0, 0, WIDTH, HEIGHT, 1, -1, true),    // the whole canvas, interlaced, left
        random_frame(10, 5, 50, 30, 3, 7, false),          // index 7 transparent, then restored
        random_frame(30, 20, 100, 40, 2, 7, false),        // past the canvas's corner, then cleared
        random_frame(0, 0, 20, 10, 1, -1, false),          // over what the clearing left transparent
    };
    // The model: the canvas after each frame is drawn, and then disposed of.
    Rgba canvas{WIDTH, HEIGHT, std::vector<std::uint8_t>(4 * std::size_t{WIDTH} * HEIGHT, 0)};
    std::string expected;
    for (const GifFrame& frame : frames) {
        // Taken before anything is drawn, because disposal 3 brings back the canvas as it was
        // without this frame.
        const Rgba before = canvas;
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                const std::uint8_t index = frame.indices[std::size_t{y} * frame.width + x];
                // Parts outside the canvas are dropped, and a transparent pixel leaves the one
                // below as it is. Without a transparent index the field is -1, which no 8-bit
                // index equals.
                if (frame.left + x >= WIDTH || frame.top + y >= HEIGHT || index == frame.transparent) {
                    continue;
                }
                std::uint8_t* pixel = canvas.at(frame.left + x, frame.top + y);
                std::memcpy(pixel, &palette[3 * std::size_t{index}], 3);
                pixel[3] = 255;
            }
        }
        // Recorded before the disposal, since a frame is shown as drawn and disposed of only when
        // the next one is due.
        expected += frame_of_picture(canvas, {Fit::fit, {}});
        if (frame.disposal == 3) {
            canvas = before;
        } else if (frame.disposal == 2) {
            for (std::uint32_t y = frame.top; y < std::min(HEIGHT, frame.top + frame.height); ++y) {
                for (std::uint32_t x = frame.left; x < std::min(WIDTH, frame.left + frame.width); ++x) {
                    std::memset(canvas.at(x, y), 0, 4);
                }
            }
        }
    }
    const WorkFolder folder;
    const std::string gif = write_gif(WIDTH, HEIGHT, palette, frames);
    write_whole_file(folder.path("anim.gif"), gif);
    CommandResult result = pixprep({"--fit=fit", folder.path("anim.gif"), folder.path("anim.lcd")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("anim.lcd")), expected);

    // A BMP holds one frame, and is refused.
    result = pixprep({folder.path("anim.gif"), folder.path("anim.bmp")});
    EXPECT_EQ(result.standard_error,
              "pixprep: " + folder.path("anim.gif") + ": 4 frames, where a BMP holds one: write an .lcd file\n");
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_FALSE(std::filesystem::exists(utf8_path(folder.path("anim.bmp"))));

    // A C header holds every frame, each named as the page names the frames
    // of an animation: the stem, an underscore and the frame's number from 0.
    result = pixprep({"--fit=fit", folder.path("anim.gif"), folder.path("menu.h")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    const std::string header = read_whole_file(folder.path("menu.h"));
    // MENU comes from the output's name and ANIM from the picture's. The newline is part of what
    // is searched for, so a count of 40 would not pass for 4.
    for (const char* line : {"#define MENU_ANIM_0 0\n", "#define MENU_ANIM_3 3\n", "#define MENU_COUNT 4\n"}) {
        EXPECT_NE(header.find(line), std::string::npos) << line;
    }

    // A packed animation holds the same frames, as the player plays them.
    result = pixprep({"--fit=fit", folder.path("anim.gif"), folder.path("anim.pxa")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    const std::string stream = read_whole_file(folder.path("anim.pxa"));
    pixfold_player player{};
    ASSERT_EQ(pixfold_player_open(&player, reinterpret_cast<const unsigned char*>(stream.data()), stream.size()), 0);
    std::string played;
    // Any result but 1 ends the loop, whether it means the end or an error; a stream that fails
    // early shows in the comparison, as `played` is then too short.
    for (std::array<unsigned char, 2048> frame{}; pixfold_player_next(&player, frame.data()) == 1;) {
        played.append(frame.begin(), frame.end());
    }
    EXPECT_EQ(played, expected);

    // Its trailer missing, the file keeps its frames; cut within a frame, it
    // is truncated.
    write_whole_file(folder.path("cut.gif"), gif.substr(0, gif.size() - 1));
    result = pixprep({"--fit=fit", folder.path("cut.gif"), folder.path("cut.lcd")});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("cut.lcd")), expected);
    // Half the file ends within the first frame's codes, so there is not even one whole frame to
    // keep.
    write_whole_file(folder.path("cut.gif"), gif.substr(0, gif.size() / 2));
    result = pixprep({folder.path("cut.gif"), folder.path("cut.lcd")});
    EXPECT_EQ(result.standard_error, "pixprep: " + folder.path("cut.gif") + ": truncated GIF file\n");
    EXPECT_EQ(result.exit_status, 3);
}

// The firmware build's converter reads the formats as pixprep does, one
// frame a picture: an animation is refused, naming the picture.
TEST(PictureFormats, TheFramesConverterTakesOneFrameAPicture)
{
    const WorkFolder folder;
    std::vector<std::uint8_t> palette(768);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<std::uint8_t>(i * 7);
    }
    // The 600 indices fill 30 x 20 pixels, the size also given to write_gif below.
    GifFrame frame{0, 0, 30, 20, 1, -1, false, std::vector<std::uint8_t>(600)};
    for (std::size_t i = 0; i < frame.indices.size(); ++i) {
        frame.indices[i] = static_cast<std::uint8_t>(i * 13);
    }
    write_whole_file(folder.path("still.gif"), write_gif(30, 20, palette, {frame}));
    write_whole_file(folder.path("anim.gif"), write_gif(30, 20, palette, {frame, frame}));
    // pixprep's own output is the reference here; its pixels are checked by the tests above, and
    // this one only asks that the two programs agree.
    const CommandResult prepared = pixprep({"-t", "90", folder.path("still.gif"), folder.path("still.lcd")});
    ASSERT_EQ(prepared.exit_status, 0);

    const std::string list = folder.path("pictures.txt");
    // A line holds the settings, a tab and the picture's path. The leading 90 matches `-t 90`
    // above, and the others have to amount to pixprep's defaults for the two outputs to be equal.
    write_whole_file(list, "90 none 0 100 100 100 stretch 50 50 white 0 0 0 0 0\t" + folder.path("still.gif") + "\n");
    CommandResult result = run_command(own_program(PIXFOLD_FRAMES_COMMAND) + std::vector<std::string>{"binary", list, folder.path("out")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("out")), read_whole_file(folder.path("still.lcd")));

    write_whole_file(list, "90 none 0 100 100 100 stretch 50 50 white 0 0 0 0 0\t" + folder.path("anim.gif") + "\n");
    result = run_command(own_program(PIXFOLD_FRAMES_COMMAND) + std::vector<std::string>{"binary", list, folder.path("out")});
    // Unlike pixprep, the converter puts no program name in front of its message, and it ends with
    // 1 rather than 3.
    EXPECT_EQ(result.standard_error, folder.path("anim.gif") + ": an animation of more than one frame\n");
    EXPECT_EQ(result.exit_status, 1);

    // A packed animation takes every frame of an animation, as pixprep's
    // packed output does.
    const CommandResult packed = pixprep({"-t", "90", folder.path("anim.gif"), folder.path("anim.pxa")});
    ASSERT_EQ(packed.exit_status, 0);
    // The list still names the animation that was refused above; only the mode differs.
    result = run_command(own_program(PIXFOLD_FRAMES_COMMAND) +
                         std::vector<std::string>{"packed", "anim", list, folder.path("anim.h"), folder.path("anim.c")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    const std::string source = read_whole_file(folder.path("anim.c"));
    std::string stream;
    // Gathers the array's bytes back from the C source: starting at the first brace, each "0x" is
    // followed by two hex digits, and the search goes on 4 characters later, behind them.
    for (std::size_t at = source.find("0x", source.find('{')); at != std::string::npos; at = source.find("0x", at + 4)) {
        stream += static_cast<char>(std::stoi(source.substr(at + 2, 2), nullptr, 16));
    }
    EXPECT_EQ(stream, read_whole_file(folder.path("anim.pxa")));
    EXPECT_NE(read_whole_file(folder.path("anim.h")).find("#define ANIM_COUNT 2\n"), std::string::npos);
}
#endif

#ifdef PIXFOLD_READS_WEBP
TEST(PictureFormats, LosslessWebpGivesItsPixels)
{
    constexpr std::uint32_t WIDTH = 211;
    constexpr std::uint32_t HEIGHT = 97;
    std::mt19937 random(3);
    Rgba picture{WIDTH, HEIGHT, std::vector<std::uint8_t>(4 * std::size_t{WIDTH} * HEIGHT)};
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            picture.pixels[i + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(next(random));
        }
        // A third of the pixels are transparent, a third have a random alpha and a third are
        // opaque. libwebp's simple lossless call may change the colours under an alpha of 0, so
        // the frames can only agree if such colours have no effect.
        const unsigned kind = next(random) % 3;
        picture.pixels[i + 3] = kind == 0 ? 0 : kind == 1 ? static_cast<std::uint8_t>(next(random)) : 255;
    }
    std::uint8_t* encoded = nullptr;
    // The fourth argument is the length of a row in bytes, 4 * 211 = 844. The call returns 0 on
    // failure; otherwise the buffer is libwebp's and is given back with WebPFree once copied.
    const std::size_t size = WebPEncodeLosslessRGBA(picture.pixels.data(), WIDTH, HEIGHT, 4 * WIDTH, &encoded);
    ASSERT_NE(size, 0u);
    const std::string file(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    const WorkFolder folder;
    write_whole_file(folder.path("picture.webp"), file);
    CommandResult result = pixprep({"--fit=fill", "-d", "atkinson", folder.path("picture.webp"), folder.path("out.lcd")});
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("out.lcd")), frame_of_picture(picture, {Fit::fill, {128, Dithering::atkinson}}));

    write_whole_file(folder.path("cut.webp"), file.substr(0, file.size() / 2));
    result = pixprep({folder.path("cut.webp"), folder.path("out.lcd")});
    EXPECT_EQ(result.standard_error, "pixprep: " + folder.path("cut.webp") + ": truncated WebP file\n");
    EXPECT_EQ(result.exit_status, 3);
}
#endif

#ifdef PIXFOLD_READS_JPEG
// Black and white squares of 16 pixels, whole blocks of the encoder's, which
// a JPEG at the highest quality keeps within a few levels: the frame of the
// ideal picture at the threshold, exactly, from baseline and progressive.
TEST(PictureFormats, JpegGivesItsPixels)
{
    constexpr std::uint32_t WIDTH = 512;
    constexpr std::uint32_t HEIGHT = 128;
    std::mt19937 random(5);
    // One entry a square: 32 across and 8 down, 256 in all.
    std::vector<bool> black(WIDTH / 16 * HEIGHT / 16);
    for (std::size_t i = 0; i < black.size(); ++i) {
        black[i] = next(random) % 2 == 0;
    }
    // Pixel (40, 20) lies in square 20 / 16 * 32 + 40 / 16 = 34. The squares are captured by
    // reference, so `black` has to outlive every use of this function.
    const ColourOf colour = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t level = black[y / 16 * (WIDTH / 16) + x / 16] ? 0 : 255;
        return Colour{level, level, level};
    };
    Rgba ideal{WIDTH, HEIGHT, std::vector<std::uint8_t>(4 * std::size_t{WIDTH} * HEIGHT)};
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const Colour c = colour(x, y);
            std::memcpy(ideal.at(x, y), c.data(), 3);
            ideal.at(x, y)[3] = 255;
        }
    }
    // Made from the ideal picture, not from decoded pixels, so the same frame is expected of both
    // kinds of JPEG.
    const std::string expected = frame_of_picture(ideal);
    const WorkFolder folder;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string path = folder.path("picture.jpg");
        // Quality 100 replaces the writer's default of 90, to keep the coding errors too small to
        // push a pixel across the threshold.
        ASSERT_TRUE(write_photo_jpeg(path, WIDTH, HEIGHT, colour, progressive, 100));
        CommandResult result = pixprep({path, folder.path("out.lcd")});
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(read_whole_file(folder.path("out.lcd")), expected);

        const std::string file = read_whole_file(path);
        write_whole_file(folder.path("cut.jpg"), file.substr(0, file.size() / 2));
        result = pixprep({folder.path("cut.jpg"), folder.path("out.lcd")});
        EXPECT_EQ(result.standard_error, "pixprep: " + folder.path("cut.jpg") + ": truncated JPEG file\n");
        EXPECT_EQ(result.exit_status, 3);
    }
}
#endif

// `-` reads standard input and writes standard output, the kind from --format.
TEST(PictureFormats, StandardInputAndOutput)
{
    if (!HAS_POSIX_SHELL) {
        GTEST_SKIP() << "no POSIX shell here";
    }
    Rgba picture;
    const std::string bmp = write_bmp(BMP_KINDS[6], 64, 64, 9, picture);
    const std::string frame = frame_of_picture(picture);
    SourceBlock bitmap{};
    DisplayImage display{};
    // The frame comes back as a string, so its bytes are copied into the type that
    // convert_to_bitmap takes; the BMP expected on standard output is built from them.
    std::memcpy(display.data(), frame.data(), display.size());
    convert_to_bitmap(display, bitmap);
    const WorkFolder folder;
    write_whole_file(folder.path("picture.bmp"), bmp);
    const struct {
        const char* format;
        std::string output;
    } cases[] = {{"lcd", frame}, {"bmp", std::string(bitmap.begin(), bitmap.end())}};
    for (const auto& c : cases) {
        // The program, the format and the path are passed as the script's arguments and quoted
        // there, so a space in a path does no harm.
        const CommandResult result = run_command(
            shell_script("\"$1\" --format \"$2\" - - < \"$3\"") +
            std::vector<std::string>{PIXPREP_COMMAND, c.format, folder.path("picture.bmp")});
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_output, c.output);
    }
    // A pipe, from standard input to a file.
    const CommandResult result = run_command(shell_script("cat \"$1\" | \"$2\" - \"$3\"") +
                                             std::vector<std::string>{folder.path("picture.bmp"), PIXPREP_COMMAND,
                                                                      folder.path("out.lcd")});
    // Unlike the redirected file above, a pipe cannot be rewound, so the reader has to manage in
    // one pass. The status seen is that of pixprep, the last command of the pipeline.
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("out.lcd")), frame);
}

}  // namespace

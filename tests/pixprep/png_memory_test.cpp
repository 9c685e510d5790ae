// pixprep and pixfold-frames as processes on files made to cost memory and
// time: text chunks that inflate to gigabytes, a file of 1 GiB that is almost
// all one text chunk, a file of 2 GB, and a picture of the most pixels taken.
// Each run's peak resident memory, as the kernel counts it, is held to the
// bound pixprep(1) states: 4 bytes for each pixel, the file, and 8 MiB.
// Times are printed, not held to anything, so that a slow run shows.
//
// Linux only, and never under a sanitizer, whose shadow memory would be
// counted too. The big files are sparse: they cost their reading, not disk.
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "png_picture.hpp"
#include "png_writer.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

using namespace pixfold;

// What the programs need besides the pixels and the file: the process
// itself, libpng's and zlib's state, a few rows.
constexpr std::uint64_t FIXED_BYTES = std::uint64_t{8} << 20;

struct MeasuredRun {
    CommandResult result;
    std::uint64_t peak_bytes = 0;
    double seconds = 0;
};

MeasuredRun run_measured(const std::vector<std::string>& arguments, const WorkFolder& folder)
{
    const std::string report = folder.path("peak");
    std::vector<std::string> measured{PEAK_MEMORY_COMMAND, report};
    measured.insert(measured.end(), arguments.begin(), arguments.end());
    const auto start = std::chrono::steady_clock::now();
    MeasuredRun run{run_command(measured)};
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_bytes = std::stoull(read_whole_file(report));
    std::filesystem::remove(utf8_path(report));
    return run;
}

std::string big_endian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string deflated(const std::string& text)
{
    std::string out(compressBound(static_cast<uLong>(text.size())), '\0');
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), Z_BEST_COMPRESSION),
              Z_OK);
    out.resize(size);
    return out;
}

constexpr std::uint32_t WIDTH = 256;
constexpr std::uint32_t HEIGHT = 64;

// An 8-bit grey picture, all black, so every pixel of its frame is lit. Its
// first 33 bytes are the signature and IHDR, where more chunks may go.
std::string black_picture(std::uint32_t width, std::uint32_t height)
{
    PngContent content{width, height, std::vector<std::uint16_t>(std::size_t{width} * height, 0), {}, {}};
    return write_png({0, 8, false}, content);
}
constexpr std::size_t AFTER_HEADER = 33;

// A frame, or a file of frames, with every pixel lit.
const std::string ALL_LIT(2048, '\xff');

// `count` copies of `chunk` after the header of the 256 x 64 picture.
std::string with_chunks(const std::string& chunk, int count)
{
    const std::string picture = black_picture(WIDTH, HEIGHT);
    std::string file = picture.substr(0, AFTER_HEADER);
    for (int i = 0; i < count; ++i) {
        file += chunk;
    }
    return file + picture.substr(AFTER_HEADER);
}

// A picture of `size` bytes, almost all of them one tEXt chunk of zeros
// (after its keyword) between the header and the pixels: written sparse, its
// CRC computed over the zeros in steps.
void write_text_file(const std::string& path, std::uint64_t size)
{
    const std::string picture = black_picture(WIDTH, HEIGHT);
    const std::string head = picture.substr(0, AFTER_HEADER);
    const std::string pixels = picture.substr(AFTER_HEADER);
    const std::string keyword("Comment\0", 8);
    const std::uint64_t length = size - head.size() - 12 - pixels.size();
    const std::string typed = "tEXt" + keyword;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    {
        const std::vector<Bytef> zeros(std::size_t{1} << 20, 0);
        for (std::uint64_t left = length - keyword.size(); left > 0;) {
            const auto step = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
            crc = crc32(crc, zeros.data(), step);
            left -= step;
        }
    }
    std::ofstream file(utf8_path(path), std::ios::binary);
    file << head << big_endian(static_cast<std::uint32_t>(length)) << typed;
    file.seekp(static_cast<std::streamoff>(head.size() + 8 + length));
    file << big_endian(static_cast<std::uint32_t>(crc)) << pixels;
    ASSERT_TRUE(file.good());
}

// An 8-bit grey picture of `width` x `height`, all black, its pixels one
// deflate stream made row by row.
std::string large_black_picture(std::uint32_t width, std::uint32_t height)
{
    const std::string small = black_picture(1, 1);
    const std::string header = big_endian(width) + big_endian(height) + std::string{8, 0, 0, 0, 0};
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    std::vector<Bytef> row(std::size_t{width} + 1, 0);  // the filter byte, then the samples
    std::string compressed;
    std::vector<Bytef> out(std::size_t{1} << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            (void)deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    (void)deflateEnd(&stream);
    return PNG_SIGNATURE + png_chunk("IHDR", header) + png_chunk("IDAT", compressed) + png_chunk("IEND", "");
}

struct Program {
    const char* name;
    bool frames;  // pixfold-frames, given a list naming the picture; otherwise pixprep
};

const Program PROGRAMS[] = {{"pixprep", false}, {"pixfold-frames", true}};

// Runs the program on the picture, checks what it says and writes, and
// holds its peak memory to `bound`.
void expect_run(const Program& program, const WorkFolder& folder, const std::string& picture, const char* what,
                std::uint64_t bound, const std::string& refusal = "")
{
    const std::string output = folder.path("out.lcd");
    std::vector<std::string> arguments;
    if (program.frames) {
        const std::string list = folder.path("pictures.txt");
        write_whole_file(list, "128 none stretch 50 50 white 0 0 0 0 0\t" + picture + "\n");
        arguments = {PIXFOLD_FRAMES_COMMAND, "binary", list, output};
    } else {
        arguments = {PIXPREP_COMMAND, picture, output};
    }
    const MeasuredRun run = run_measured(arguments, folder);
    std::printf("%s on %s: %.1f MiB at the peak, bound %.1f MiB; %.2f s\n", program.name, what,
                static_cast<double>(run.peak_bytes) / (1 << 20), static_cast<double>(bound) / (1 << 20), run.seconds);
    EXPECT_EQ(run.result.standard_output, "");
    if (refusal.empty()) {
        EXPECT_EQ(run.result.standard_error, "");
        EXPECT_EQ(run.result.exit_status, 0);
        EXPECT_EQ(read_whole_file(output), ALL_LIT);
    } else {
        EXPECT_EQ(run.result.standard_error,
                  (program.frames ? picture + ": " : "pixprep: " + picture + ": ") + refusal + "\n");
        EXPECT_EQ(run.result.exit_status, program.frames ? 1 : 3);
        EXPECT_FALSE(std::filesystem::exists(utf8_path(output)));
    }
    EXPECT_LE(run.peak_bytes, bound) << program.name << " on " << what;
    std::filesystem::remove(utf8_path(output));
}

// The bound for a picture of `pixels` pixels in a file of `file_size` bytes.
std::uint64_t bound_of(std::uint64_t pixels, std::uint64_t file_size) { return 4 * pixels + file_size + FIXED_BYTES; }

// 1,000 zTXt chunks, each 8 MB of text deflated to some 8 KB; 999 iTXt
// chunks the same. Text of zeros would end at its first byte, so it is not.
TEST(PngMemory, TextThatInflatesToGigabytesCostsOnlyItsFile)
{
    const std::string text = deflated(std::string(8'000'000, 'A'));
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"1,000 zTXt chunks", with_chunks(png_chunk("zTXt", std::string("Comment\0\0", 9) + text), 1000)},
        {"999 iTXt chunks", with_chunks(png_chunk("iTXt", std::string("Comment\0\1\0en\0Note\0", 17) + text), 999)},
    };
    for (const auto& c : cases) {
        const WorkFolder folder;
        const std::string picture = folder.path("text.png");
        write_whole_file(picture, c.file);
        for (const Program& program : PROGRAMS) {
            expect_run(program, folder, picture, c.what, bound_of(WIDTH * HEIGHT, c.file.size()));
        }
    }
}

// Read from a pipe, whose size is not known before, the file may count
// twice: it is read into blocks that double.
TEST(PngMemory, AFileThroughAPipeCostsAtMostTwiceItsSize)
{
    const WorkFolder folder;
    const std::string picture = folder.path("text.png");
    const std::string file =
        with_chunks(png_chunk("zTXt", std::string("Comment\0\0", 9) + deflated(std::string(8'000'000, 'A'))), 1000);
    write_whole_file(picture, file);
    const MeasuredRun run = run_measured(
        shell_script("cat \"$1\" | \"$2\" /dev/stdin \"$3\"") + std::vector<std::string>{picture, PIXPREP_COMMAND,
                                                                                  folder.path("out.lcd")},
        folder);
    const std::uint64_t bound = 4 * WIDTH * HEIGHT + 2 * file.size() + FIXED_BYTES;
    std::printf("pixprep on 1,000 zTXt chunks through a pipe: %.1f MiB at the peak, bound %.1f MiB; %.2f s\n",
                static_cast<double>(run.peak_bytes) / (1 << 20), static_cast<double>(bound) / (1 << 20), run.seconds);
    EXPECT_EQ(run.result.standard_error, "");
    EXPECT_EQ(run.result.exit_status, 0);
    EXPECT_EQ(read_whole_file(folder.path("out.lcd")), ALL_LIT);
    EXPECT_LE(run.peak_bytes, bound);
}

// A file as large as is read, the limit, holding one tEXt chunk of
// almost all of it before the pixels.
TEST(PngMemory, AFileOfTheLargestSizeCostsItsSize)
{
    const WorkFolder folder;
    const std::string picture = folder.path("text.png");
    write_text_file(picture, MAX_PICTURE_FILE_SIZE);
    ASSERT_EQ(std::filesystem::file_size(utf8_path(picture)), MAX_PICTURE_FILE_SIZE);
    for (const Program& program : PROGRAMS) {
        expect_run(program, folder, picture, "a 1 GiB tEXt chunk", bound_of(WIDTH * HEIGHT, MAX_PICTURE_FILE_SIZE));
    }
}

// A file over the limit is refused before a byte of it is read: no file in
// the bound, only the fixed part. Each command names itself in the refusal.
TEST(PngMemory, ALargerFileIsRefusedBeforeItIsRead)
{
    const WorkFolder folder;
    const std::string picture = folder.path("huge.png");
    write_whole_file(picture, PNG_SIGNATURE);
    std::filesystem::resize_file(utf8_path(picture), 2'000'000'000);
    for (const Program& program : PROGRAMS) {
        expect_run(program, folder, picture, "a 2 GB file", FIXED_BYTES,
                   std::string("file too large: a picture file ") + program.name + " reads holds at most 1 GiB");
    }
}

// The most pixels taken, 16384 x 16384: 1 GiB of them, and a small file.
TEST(PngMemory, ThePixelsCostFourBytesEach)
{
    constexpr std::uint32_t SIDE = 16384;
    static_assert(std::uint64_t{SIDE} * SIDE == pixfold::MAX_PICTURE_PIXELS);
    const WorkFolder folder;
    const std::string picture = folder.path("large.png");
    std::uint64_t file_size = 0;
    {
        const std::string file = large_black_picture(SIDE, SIDE);
        file_size = file.size();
        write_whole_file(picture, file);
    }
    for (const Program& program : PROGRAMS) {
        expect_run(program, folder, picture, "16384 x 16384 pixels", bound_of(pixfold::MAX_PICTURE_PIXELS, file_size));
    }
}

}  // namespace

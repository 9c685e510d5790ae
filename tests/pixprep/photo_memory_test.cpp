// pixprep's peak memory on photos of 1, 12 and 32 megapixels, PNG and JPEG,
// as the kernel counts it for the process: the rows go straight into the
// preparation, so a 12-megapixel picture runs in at most 16 MiB and a
// 32-megapixel one in at most 24 MiB, whatever its file's size. Figures and
// times are printed, so that the run shows them.
//
// Linux only, and never under a sanitizer, whose shadow memory would count.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "photo_writer.hpp"
#include "run_command.hpp"
#include "test_files.hpp"

namespace {

constexpr std::uint64_t MIB = std::uint64_t{1} << 20;

// Light and shade across the picture with fine detail on it, as a photo has.
Colour photo_colour(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t detail = (x * 7 + y * 13 + (x ^ y)) % 61;
    return {static_cast<std::uint8_t>((x / 17 + detail) % 256), static_cast<std::uint8_t>((y / 11 + detail) % 256),
            static_cast<std::uint8_t>((x / 23 + y / 29 + 2 * detail) % 256)};
}

struct Photo {
    const char* what;
    std::uint32_t width, height;
    std::uint64_t bound;
};

const Photo PHOTOS[] = {
    {"1 megapixel", 1155, 866, 16 * MIB},
    {"12 megapixels", 4000, 3000, 16 * MIB},
    {"32 megapixels", 6928, 4619, 24 * MIB},
};

struct Writer {
    const char* format;
    const char* extension;
    bool (*write)(const std::string&, std::uint32_t, std::uint32_t, const ColourOf&);
};

bool baseline_jpeg(const std::string& path, std::uint32_t width, std::uint32_t height, const ColourOf& colour)
{
    return write_photo_jpeg(path, width, height, colour);
}

const Writer WRITERS[] = {{"PNG", ".png", write_photo_png}, {"JPEG", ".jpg", baseline_jpeg}};

TEST(PhotoMemory, RowsGoStraightIntoThePreparation)
{
    const WorkFolder folder;
    // On the portrait canvas, turned by a quarter, Fill takes every row of a
    // landscape photo rather than a band of them: the bound is the same.
    for (const Writer& writer : WRITERS) {
        for (const Photo& photo : PHOTOS) {
            const std::string picture = folder.path(std::string("photo") + writer.extension);
            ASSERT_TRUE(writer.write(picture, photo.width, photo.height, photo_colour));
            for (const char* rotation : {"--rotate=0", "--rotate=90"}) {
                const std::string report = folder.path("peak");
                const std::string output = folder.path("out.lcd");
                const auto start = std::chrono::steady_clock::now();
                const CommandResult result =
                    run_command({PEAK_MEMORY_COMMAND, report, PIXPREP_COMMAND, "--fit=fill", rotation, picture, output});
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const std::uint64_t peak = std::stoull(read_whole_file(report));
                std::printf("pixprep %s on a %s %s (%u x %u, file %.1f MiB): %.1f MiB at the peak, bound %.1f MiB; "
                            "%.2f s\n",
                            rotation, writer.format, photo.what, photo.width, photo.height,
                            static_cast<double>(std::filesystem::file_size(utf8_path(picture))) / MIB,
                            static_cast<double>(peak) / MIB, static_cast<double>(photo.bound) / MIB, seconds);
                EXPECT_EQ(result.standard_output, "");
                EXPECT_EQ(result.standard_error, "");
                EXPECT_EQ(result.exit_status, 0);
                EXPECT_EQ(read_whole_file(output).size(), 2048u);
                EXPECT_LE(peak, photo.bound) << writer.format << ", " << photo.what << ", " << rotation;
            }
        }
    }
}

}  // namespace

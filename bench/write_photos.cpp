// write_photos FOLDER
//
// The photos bench/photos measures, written a row at a time: photo-<n>.png
// and photo-<n>.jpg for n = 1, 12 and 32 megapixels, light and shade across
// the picture with fine detail on it, as a photo has.
#include <cstdio>
#include <string>

#include "photo_writer.hpp"

namespace {

Colour photo_colour(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t detail = (x * 7 + y * 13 + (x ^ y)) % 61;
    return {static_cast<std::uint8_t>((x / 17 + detail) % 256), static_cast<std::uint8_t>((y / 11 + detail) % 256),
            static_cast<std::uint8_t>((x / 23 + y / 29 + 2 * detail) % 256)};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        (void)std::fputs("usage: write_photos FOLDER\n", stderr);
        return 2;
    }
    const struct {
        const char* megapixels;
        std::uint32_t width, height;
    } photos[] = {{"1", 1155, 866}, {"12", 4000, 3000}, {"32", 6928, 4619}};
    for (const auto& photo : photos) {
        const std::string stem = std::string(argv[1]) + "/photo-" + photo.megapixels;
        if (!write_photo_png(stem + ".png", photo.width, photo.height, photo_colour) ||
            !write_photo_jpeg(stem + ".jpg", photo.width, photo.height, photo_colour)) {
            return 1;
        }
    }
    return 0;
}

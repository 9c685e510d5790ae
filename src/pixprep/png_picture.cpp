#include "png_picture.hpp"

#include <cstring>

#include <png.h>

namespace {

// libpng's simplified API keeps its setjmp and longjmp inside itself and
// reports a failure as a 0 return with the reason in image.message, so no
// jump ever crosses this code.
DecodedPng failed(const png_image& image)
{
    DecodedPng result;
    // Reading from memory, a file that ends early runs out of data.
    result.status = std::strstr(image.message, "beyond end of data") != nullptr ? PngStatus::truncated
                                                                                 : PngStatus::damaged;
    static_assert(sizeof image.message == std::tuple_size_v<decltype(result.detail)>);
    std::memcpy(result.detail.data(), image.message, result.detail.size());
    result.detail.back() = '\0';
    return result;
}

}  // namespace

DecodedPng decode_png(std::span<const std::uint8_t> file)
{
    constexpr std::size_t SIGNATURE_SIZE = 8;
    DecodedPng result;
    if (file.size() < SIGNATURE_SIZE || png_sig_cmp(file.data(), 0, SIGNATURE_SIZE) != 0) {
        result.status = PngStatus::not_png;
        return result;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure libpng has already freed what it held for the image.
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        return failed(image);
    }
    result.width = image.width;
    result.height = image.height;
    const std::uint64_t pixel_count = std::uint64_t{image.width} * image.height;
    if (image.width > pixfold::MAX_PICTURE_SIDE || image.height > pixfold::MAX_PICTURE_SIDE ||
        pixel_count > pixfold::MAX_PICTURE_PIXELS) {
        png_image_free(&image);
        result.status = PngStatus::too_large;
        return result;
    }
    image.format = PNG_FORMAT_RGBA;
    // Within the limits this is at most 1 GiB, which a 32-bit size holds.
    const auto size = static_cast<std::size_t>(4 * pixel_count);
    result.pixels.reset(static_cast<std::uint8_t*>(std::malloc(size)));
    if (!result.pixels) {
        png_image_free(&image);
        result.status = PngStatus::out_of_memory;
        return result;
    }
    // Row stride 0: rows packed top down. No background: alpha is kept.
    if (png_image_finish_read(&image, nullptr, result.pixels.get(), 0, nullptr) == 0) {
        DecodedPng refused = failed(image);
        refused.width = result.width;
        refused.height = result.height;
        return refused;
    }
    result.status = PngStatus::ok;
    return result;
}

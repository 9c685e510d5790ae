// WebP files through libwebp: lossy and lossless, with alpha. The file is
// read whole, as libwebp takes it, and decoded into RGBA, the size checked
// first; an animated file is refused.
#include <webp/decode.h>

#include "picture_readers.hpp"

namespace pixfold {

// Each way out sets the status or calls set_damaged. The sink is first called once the whole
// picture is decoded, so a file that fails to decode starts no frame.
void read_webp(PictureInput& input, FrameSink& sink, PictureResult& result)
{
    const PictureInput::Whole whole = input.read_whole();
    if (whole.too_large || whole.out_of_memory) {
        result.status = whole.too_large ? PictureStatus::file_too_large : PictureStatus::out_of_memory;
        return;
    }
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = WebPGetFeatures(whole.bytes.data(), whole.size, &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) {
        result.status = PictureStatus::truncated;
        return;
    }
    // The signs are tested before the casts below, which would turn a negative side into a huge
    // one.
    if (status != VP8_STATUS_OK || features.width <= 0 || features.height <= 0) {
        set_damaged(result, "libwebp cannot read its header");
        return;
    }
    // Stored before the refusals that follow, so the result tells the size of an animated or too
    // large picture as well.
    result.width = static_cast<std::uint32_t>(features.width);
    result.height = static_cast<std::uint32_t>(features.height);
    if (features.has_animation != 0) {
        set_damaged(result, "animated WebP files are not read");
        return;
    }
    // Must come before the buffer is sized from these numbers, which are only what the header
    // claims.
    if (beyond_picture_limits(result.width, result.height)) {
        result.status = PictureStatus::too_large;
        return;
    }
    const std::size_t stride = 4 * std::size_t{result.width};
    const Bytes pixels(stride * result.height);
    if (pixels.empty()) {
        result.status = PictureStatus::out_of_memory;
        return;
    }
    // The init call resets the whole configuration, so the output fields have to be set after it.
    WebPDecoderConfig config{};
    if (WebPInitDecoderConfig(&config) == 0) {
        set_damaged(result, "libwebp is not the version built against");
        return;
    }
    config.output.colorspace = MODE_RGBA;
    // libwebp then writes straight into `pixels` and allocates no output of its own, so there is
    // no decoder buffer to free on the ways out below.
    config.output.is_external_memory = 1;
    // libwebp names its output buffer through a union, RGBA for this colour space.
    config.output.u.RGBA.rgba = pixels.data();                // NOLINT(cppcoreguidelines-pro-type-union-access)
    // The cast loses nothing: a WebP side is at most 16383 pixels, a stride of 65532 bytes.
    config.output.u.RGBA.stride = static_cast<int>(stride);  // NOLINT(cppcoreguidelines-pro-type-union-access)
    config.output.u.RGBA.size = pixels.size();                // NOLINT(cppcoreguidelines-pro-type-union-access)
    switch (WebPDecode(whole.bytes.data(), whole.size, &config)) {
    case VP8_STATUS_OK: break;
    case VP8_STATUS_NOT_ENOUGH_DATA: result.status = PictureStatus::truncated; return;
    case VP8_STATUS_OUT_OF_MEMORY: result.status = PictureStatus::out_of_memory; return;
    default: set_damaged(result, "libwebp cannot decode its data"); return;
    }
    if (!sink.start_frame(result.width, result.height)) {
        result.status = PictureStatus::refused;
        return;
    }
    for (std::uint32_t y = 0; y < result.height; ++y) {
        give_row(sink, pixels.data() + stride * y);
    }
    sink.end_frame();
    result.status = PictureStatus::ok;
}

}  // namespace pixfold

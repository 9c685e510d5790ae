/*
 * Tells a picture's format from its first bytes and hands the input to that format's reader, which
 * fills the result and the sink. The bytes are only peeked at, so the reader still starts at the
 * signature. Where a reader is not built in, the not_built status set beforehand stands.
 */
#include <algorithm>
#include <cstring>

#include "picture_readers.hpp"

namespace pixfold {

namespace {

bool starts_with(std::span<const std::uint8_t> head, const char* signature, std::size_t at = 0)
{
    // strlen serves because no signature here contains a zero byte.
    const std::size_t size = std::strlen(signature);
    return head.size() >= at + size && std::memcmp(head.data() + at, signature, size) == 0;
}

PictureFormat format_of(std::span<const std::uint8_t> head)
{
    if (starts_with(head, "\x89PNG\r\n\x1a\n")) {
        return PictureFormat::png;
    }
    if (starts_with(head, "\xff\xd8\xff")) {
        return PictureFormat::jpeg;
    }
    if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) {
        return PictureFormat::gif;
    }
    // RIFF is a container for other kinds of file too, and bytes 4 to 7 hold its length, so the
    // name at 8 decides.
    if (starts_with(head, "RIFF") && starts_with(head, "WEBP", 8)) {
        return PictureFormat::webp;
    }
    if (starts_with(head, "BM")) {
        return PictureFormat::bmp;
    }
    return PictureFormat::unknown;
}

}  // namespace

const char* format_name(PictureFormat format)
{
    switch (format) {
    case PictureFormat::png: return "PNG";
    case PictureFormat::jpeg: return "JPEG";
    case PictureFormat::gif: return "GIF";
    case PictureFormat::webp: return "WebP";
    case PictureFormat::bmp: return "BMP";
    case PictureFormat::unknown: break;
    }
    return "picture";
}

bool beyond_picture_limits(std::uint64_t width, std::uint64_t height)
{
    return !within_limits(width, height);
}

void set_damaged(PictureResult& result, const char* text)
{
    result.status = PictureStatus::damaged;
    // strncpy adds no terminator when the text fills its count, so at most 79 characters are kept
    // and the last byte is set separately.
    std::strncpy(result.detail.data(), text, result.detail.size() - 1);
    result.detail.back() = '\0';
}

PictureResult read_picture(PictureInput& input, FrameSink& sink)
{
    PictureResult result;
    if (input.known_too_large()) {
        result.status = PictureStatus::file_too_large;
        return result;
    }
    result.format = format_of(input.peek(12));
    result.status = PictureStatus::not_built;
    switch (result.format) {
    case PictureFormat::png: read_png_rows(input, sink, result); break;
    case PictureFormat::jpeg:
#ifdef PIXFOLD_READS_JPEG
        read_jpeg(input, sink, result);
#endif
        break;
    case PictureFormat::gif:
#ifdef PIXFOLD_READS_GIF
        read_gif(input, sink, result);
#endif
        break;
    case PictureFormat::webp:
#ifdef PIXFOLD_READS_WEBP
        read_webp(input, sink, result);
#endif
        break;
    case PictureFormat::bmp: read_bmp(input, sink, result); break;
    case PictureFormat::unknown: result.status = PictureStatus::unknown_format; break;
    }
    // To a decoder a failed read looks like an early end, so truncated or damaged becomes
    // cannot_read; a picture already complete stays ok.
    if (result.status != PictureStatus::ok && result.status != PictureStatus::not_built && input.failed()) {
        result.status = PictureStatus::cannot_read;
    }
    return result;
}

}  // namespace pixfold

// BMP files of every common kind, by this project's own reader: the Windows
// headers of 40 to 124 bytes and the OS/2 one of 12; 1, 4 and 8 bits a pixel
// through the palette (an index past its entries is black), 16 and 32 bits
// through bit fields (5-5-5 and 8-8-8 where the file gives none, alpha only
// where a field for it is given; a field's bits run from its lowest set bit
// while they are set), 24 bits; rows bottom-up or, with a
// negative height, top-down; 8 and 4 bits run-length compressed (RLE8, RLE4,
// bmp_rle.hpp), which costs 2 bytes a pixel. Files holding a JPEG or PNG are
// refused. The file is read whole, so rows go to the sink top first whatever
// order they are stored in.
#include <array>
#include <cstring>

#include "bmp_rle.hpp"
#include "picture_readers.hpp"

// Every index below is within the file, the row or the four channels, as the
// layout's checks and the loops' bounds show.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

constexpr std::uint32_t COMPRESSION_NONE = 0;
constexpr std::uint32_t COMPRESSION_RLE8 = 1;
constexpr std::uint32_t COMPRESSION_RLE4 = 2;
constexpr std::uint32_t COMPRESSION_BIT_FIELDS = 3;
constexpr std::uint32_t COMPRESSION_ALPHA_BIT_FIELDS = 6;
constexpr std::size_t FILE_HEADER_SIZE = 14;

std::uint32_t little_endian(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

// One channel of a pixel through its bit field, widened to 8 bits as
// browsers widen it: a field of 8 bits or more gives its top 8, a narrower
// one its bits repeated (5 bits abcde give abcdeabc).
class Field {
public:
    explicit Field(std::uint32_t mask)
    {
        if (mask != 0) {
            while ((mask >> shift_ & 1U) == 0) {
                ++shift_;
            }
            while (shift_ + bits_ < 32 && (mask >> (shift_ + bits_) & 1U) != 0) {
                ++bits_;
            }
        }
    }

    // The channel of `pixel`, or `absent` where the field is empty.
    [[nodiscard]] std::uint8_t of(std::uint32_t pixel, std::uint8_t absent) const
    {
        if (bits_ == 0) {
            return absent;
        }
        const auto value = static_cast<std::uint32_t>((pixel >> shift_) & ((std::uint64_t{1} << bits_) - 1));
        if (bits_ >= 8) {
            return static_cast<std::uint8_t>(value >> (bits_ - 8));
        }
        std::uint32_t wide = value << (8 - bits_);
        for (std::uint32_t filled = bits_; filled < 8; filled += bits_) {
            wide |= value << (8 - bits_) >> filled;
        }
        return static_cast<std::uint8_t>(wide);
    }

private:
    std::uint32_t shift_ = 0;
    std::uint32_t bits_ = 0;
};

struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;
    bool run_length = false;  // RLE8 or RLE4
    std::uint32_t depth = 0;
    std::size_t palette_at = 0;
    std::size_t palette_entry = 4;
    std::size_t palette_count = 0;
    std::size_t pixels_at = 0;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
};

// What the info header says besides the layout.
struct Info {
    std::size_t header_size = 0;
    std::uint32_t compression = COMPRESSION_NONE;
    std::size_t colours_used = 0;
};

// Reads the size and depth from the headers, or sets the result and
// returns false.
bool read_info(std::span<const std::uint8_t> file, Layout& layout, Info& info, PictureResult& result)
{
    if (file.size() < FILE_HEADER_SIZE + 4) {
        result.status = PictureStatus::truncated;
        return false;
    }
    const std::uint8_t* const data = file.data();
    layout.pixels_at = little_endian(data + 10, 4);
    info.header_size = little_endian(data + FILE_HEADER_SIZE, 4);
    if (info.header_size != 12 && (info.header_size < 40 || info.header_size > 124)) {
        set_damaged(result, "unknown header size");
        return false;
    }
    if (file.size() < FILE_HEADER_SIZE + info.header_size) {
        result.status = PictureStatus::truncated;
        return false;
    }
    const std::uint8_t* const header = data + FILE_HEADER_SIZE;
    std::int64_t height = 0;
    if (info.header_size == 12) {
        layout.width = little_endian(header + 4, 2);
        height = little_endian(header + 6, 2);
        layout.depth = little_endian(header + 10, 2);
        layout.palette_entry = 3;
    } else {
        const auto width = static_cast<std::int32_t>(little_endian(header + 4, 4));
        height = static_cast<std::int32_t>(little_endian(header + 8, 4));
        if (width < 0) {
            set_damaged(result, "negative width");
            return false;
        }
        layout.width = static_cast<std::uint32_t>(width);
        layout.depth = little_endian(header + 14, 2);
        info.compression = little_endian(header + 16, 4);
        info.colours_used = little_endian(header + 32, 4);
    }
    layout.top_down = height < 0;
    layout.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
    result.width = layout.width;
    result.height = layout.height;
    return true;
}

// RLE8 is for 8 bits a pixel and RLE4 for 4, bottom-up only.
bool take_run_length(const Info& info, Layout& layout, PictureResult& result)
{
    if (layout.depth != (info.compression == COMPRESSION_RLE8 ? 8U : 4U) || layout.top_down) {
        set_damaged(result, "run-length compression of the wrong depth or top-down");
        return false;
    }
    layout.run_length = true;
    return true;
}

// Reads the bit fields, or sets those the depth implies; false with the
// result set where the compression is not one read here. `after_header` moves
// past fields that follow a 40-byte header.
bool read_masks(std::span<const std::uint8_t> file, const Info& info, Layout& layout, std::size_t& after_header,
                PictureResult& result)
{
    if (info.compression == COMPRESSION_BIT_FIELDS || info.compression == COMPRESSION_ALPHA_BIT_FIELDS) {
        const std::size_t fields = info.compression == COMPRESSION_ALPHA_BIT_FIELDS ? 4 : 3;
        // In a 40-byte header the fields follow it; larger headers hold them.
        const std::size_t fields_at = info.header_size == 40 ? after_header : FILE_HEADER_SIZE + 40;
        const std::size_t given = info.header_size >= 56 ? 4 : fields;
        if (file.size() < fields_at + 4 * given) {
            result.status = PictureStatus::truncated;
            return false;
        }
        for (std::size_t i = 0; i < given; ++i) {
            layout.masks[i] = little_endian(file.data() + fields_at + 4 * i, 4);
        }
        if (info.header_size == 40) {
            after_header += 4 * fields;
        }
        if (layout.depth != 16 && layout.depth != 32) {
            set_damaged(result, "bit fields need 16 or 32 bits a pixel");
            return false;
        }
    } else if (info.compression == COMPRESSION_RLE8 || info.compression == COMPRESSION_RLE4) {
        return take_run_length(info, layout, result);
    } else if (info.compression != COMPRESSION_NONE) {
        set_damaged(result, "compressed BMP files are not read");
        return false;
    } else if (layout.depth == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (layout.depth == 32) {
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
    }
    return true;
}

// The palette of a depth of 8 bits or less: the entries the header counts, as
// far as the file has room for them before the pixels; those past them are
// black.
void place_palette(const Info& info, std::size_t after_header, Layout& layout)
{
    const std::size_t most = std::size_t{1} << layout.depth;
    layout.palette_count = info.colours_used == 0 || info.colours_used > most ? most : info.colours_used;
    layout.palette_at = after_header;
    if (after_header + layout.palette_entry * layout.palette_count > layout.pixels_at) {
        layout.palette_count =
            layout.pixels_at > after_header ? (layout.pixels_at - after_header) / layout.palette_entry : 0;
    }
}

// Reads the headers, or sets the result and returns false.
bool read_layout(std::span<const std::uint8_t> file, Layout& layout, PictureResult& result)
{
    Info info;
    if (!read_info(file, layout, info, result)) {
        return false;
    }
    std::size_t after_header = FILE_HEADER_SIZE + info.header_size;
    if (!read_masks(file, info, layout, after_header, result)) {
        return false;
    }
    switch (layout.depth) {
    case 1:
    case 4:
    case 8: place_palette(info, after_header, layout); break;
    case 16:
    case 24:
    case 32: break;
    default: set_damaged(result, "unknown number of bits a pixel"); return false;
    }
    if (layout.width == 0 || layout.height == 0) {
        set_damaged(result, "no pixels");
        return false;
    }
    if (beyond_picture_limits(layout.width, layout.height)) {
        result.status = PictureStatus::too_large;
        return false;
    }
    const std::uint64_t stride = (std::uint64_t{layout.width} * layout.depth + 31) / 32 * 4;
    if (layout.pixels_at > file.size() ||
        (!layout.run_length && (file.size() - layout.pixels_at) / stride < layout.height)) {
        result.status = PictureStatus::truncated;
        return false;
    }
    return true;
}

// A palette entry's colour, black past the palette's entries.
void palette_colour(std::size_t index, const Layout& layout, std::span<const std::uint8_t> file, std::uint8_t* pixel)
{
    if (index < layout.palette_count) {
        const std::uint8_t* entry = file.data() + layout.palette_at + layout.palette_entry * index;
        pixel[0] = entry[2];
        pixel[1] = entry[1];
        pixel[2] = entry[0];
    } else {
        pixel[0] = pixel[1] = pixel[2] = 0;
    }
    pixel[3] = 255;
}

// Row y from the top of a run-length picture: a pixel no run drew is
// transparent.
void convert_run_length_row(const RlePicture& picture, std::uint32_t y, const Layout& layout,
                            std::span<const std::uint8_t> file, std::uint8_t* row)
{
    const std::size_t start = std::size_t{y} * layout.width;
    for (std::uint32_t x = 0; x < layout.width; ++x, row += 4) {
        if (picture.drawn.data()[start + x] != 0) {
            palette_colour(picture.indices.data()[start + x], layout, file, row);
        } else {
            std::memset(row, 0, 4);
        }
    }
}

void convert_row(const std::uint8_t* stored, const Layout& layout, std::span<const std::uint8_t> file,
                 std::uint8_t* row)
{
    const std::array<Field, 4> fields = {Field(layout.masks[0]), Field(layout.masks[1]), Field(layout.masks[2]),
                                         Field(layout.masks[3])};
    for (std::uint32_t x = 0; x < layout.width; ++x, row += 4) {
        switch (layout.depth) {
        case 1:
        case 4:
        case 8: {
            const std::size_t bit = std::size_t{x} * layout.depth;
            const auto index =
                static_cast<std::size_t>(stored[bit / 8] >> (8 - layout.depth - bit % 8) & ((1U << layout.depth) - 1));
            palette_colour(index, layout, file, row);
            break;
        }
        case 24: {
            const std::uint8_t* const pixel = stored + 3 * static_cast<std::size_t>(x);
            row[0] = pixel[2];
            row[1] = pixel[1];
            row[2] = pixel[0];
            row[3] = 255;
            break;
        }
        default: {
            const std::size_t size = layout.depth / 8;
            const std::uint32_t pixel = little_endian(stored + size * x, size);
            for (std::size_t c = 0; c < 3; ++c) {
                row[c] = fields[c].of(pixel, 0);
            }
            row[3] = fields[3].of(pixel, 255);
            break;
        }
        }
    }
}

}  // namespace

void read_bmp(PictureInput& input, FrameSink& sink, PictureResult& result)
{
    const PictureInput::Whole whole = input.read_whole();
    if (whole.too_large || whole.out_of_memory) {
        result.status = whole.too_large ? PictureStatus::file_too_large : PictureStatus::out_of_memory;
        return;
    }
    const std::span<const std::uint8_t> file(whole.bytes.data(), whole.size);
    Layout layout;
    if (!read_layout(file, layout, result)) {
        return;
    }
    const Bytes row(4 * std::size_t{layout.width});
    RlePicture decoded;
    if (!row.empty() && layout.run_length) {
        switch (decode_bmp_rle(file.subspan(layout.pixels_at), layout.width, layout.height, layout.depth, decoded)) {
        case RleStatus::ok: break;
        case RleStatus::truncated: result.status = PictureStatus::truncated; return;
        case RleStatus::out_of_memory: result.status = PictureStatus::out_of_memory; return;
        }
    }
    if (row.empty()) {
        result.status = PictureStatus::out_of_memory;
        return;
    }
    if (!sink.start_frame(layout.width, layout.height)) {
        result.status = PictureStatus::refused;
        return;
    }
    const std::size_t stride = (std::size_t{layout.width} * layout.depth + 31) / 32 * 4;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        if (!sink.wants_row()) {
            sink.skip_row();
            continue;
        }
        const std::uint32_t stored_row = layout.top_down ? y : layout.height - 1 - y;
        if (layout.run_length) {
            convert_run_length_row(decoded, y, layout, file, row.data());
        } else {
            convert_row(file.data() + layout.pixels_at + stride * stored_row, layout, file, row.data());
        }
        sink.take_row(row.data());
    }
    sink.end_frame();
    result.status = PictureStatus::ok;
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

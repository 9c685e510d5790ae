// BMP files of every common kind, by this project's own reader: the Windows
// headers of 40 to 124 bytes and the OS/2 one of 12; 1, 4 and 8 bits a pixel
// through the palette (an index past its entries is black), 16 and 32 bits
// through bit fields (5-5-5 and 8-8-8 where the file gives none, alpha only
// where a field for it is given; a field's bits run from its lowest set bit
// while they are set), 24 bits; rows bottom-up or, with a
// negative height, top-down. Compressed files (RLE, embedded JPEG or PNG)
// are refused. The file is read whole, so rows go to the sink top first
// whatever order they are stored in.
#include "picture_readers.hpp"

namespace pixfold {

namespace {

constexpr std::uint32_t COMPRESSION_NONE = 0;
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
struct Field {
    std::uint32_t mask = 0;
    std::uint32_t shift = 0;
    std::uint32_t bits = 0;

    explicit Field(std::uint32_t field_mask) : mask(field_mask)
    {
        if (mask != 0) {
            while ((mask >> shift & 1U) == 0) {
                ++shift;
            }
            while (shift + bits < 32 && (mask >> (shift + bits) & 1U) != 0) {
                ++bits;
            }
        }
    }
    [[nodiscard]] std::uint8_t of(std::uint32_t pixel, std::uint8_t absent) const
    {
        if (mask == 0) {
            return absent;
        }
        const auto value = static_cast<std::uint32_t>((pixel >> shift) & ((std::uint64_t{1} << bits) - 1));
        if (bits >= 8) {
            return static_cast<std::uint8_t>(value >> (bits - 8));
        }
        std::uint32_t wide = value << (8 - bits);
        for (std::uint32_t filled = bits; filled < 8; filled += bits) {
            wide |= value << (8 - bits) >> filled;
        }
        return static_cast<std::uint8_t>(wide);
    }
};

struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;
    std::uint32_t depth = 0;
    std::size_t palette_at = 0;
    std::size_t palette_entry = 4;
    std::size_t palette_count = 0;
    std::size_t pixels_at = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

// Reads the headers, or sets the result and returns false.
bool read_layout(std::span<const std::uint8_t> file, Layout& layout, PictureResult& result)
{
    if (file.size() < FILE_HEADER_SIZE + 4) {
        result.status = PictureStatus::truncated;
        return false;
    }
    const std::uint8_t* const data = file.data();
    layout.pixels_at = little_endian(data + 10, 4);
    const std::size_t header_size = little_endian(data + FILE_HEADER_SIZE, 4);
    if (header_size != 12 && (header_size < 40 || header_size > 124)) {
        set_damaged(result, "unknown header size");
        return false;
    }
    if (file.size() < FILE_HEADER_SIZE + header_size) {
        result.status = PictureStatus::truncated;
        return false;
    }
    const std::uint8_t* const header = data + FILE_HEADER_SIZE;
    std::uint32_t compression = COMPRESSION_NONE;
    std::size_t colours_used = 0;
    std::int64_t height = 0;
    if (header_size == 12) {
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
        compression = little_endian(header + 16, 4);
        colours_used = little_endian(header + 32, 4);
    }
    layout.top_down = height < 0;
    layout.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
    result.width = layout.width;
    result.height = layout.height;

    std::size_t after_header = FILE_HEADER_SIZE + header_size;
    if (compression == COMPRESSION_BIT_FIELDS || compression == COMPRESSION_ALPHA_BIT_FIELDS) {
        const std::size_t fields = compression == COMPRESSION_ALPHA_BIT_FIELDS ? 4 : 3;
        // In a 40-byte header the fields follow it; larger headers hold them.
        const std::size_t fields_at = header_size == 40 ? after_header : FILE_HEADER_SIZE + 40;
        const std::size_t given = header_size >= 56 ? 4 : fields;
        if (file.size() < fields_at + 4 * given) {
            result.status = PictureStatus::truncated;
            return false;
        }
        for (std::size_t i = 0; i < given; ++i) {
            layout.masks[i] = little_endian(data + fields_at + 4 * i, 4);
        }
        if (header_size == 40) {
            after_header += 4 * fields;
        }
        if (layout.depth != 16 && layout.depth != 32) {
            set_damaged(result, "bit fields need 16 or 32 bits a pixel");
            return false;
        }
    } else if (compression != COMPRESSION_NONE) {
        set_damaged(result, "compressed BMP files are not read");
        return false;
    } else if (layout.depth == 16) {
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (layout.depth == 32) {
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }
    switch (layout.depth) {
    case 1:
    case 4:
    case 8: {
        const std::size_t most = std::size_t{1} << layout.depth;
        layout.palette_count = colours_used == 0 || colours_used > most ? most : colours_used;
        layout.palette_at = after_header;
        const std::size_t palette_end = after_header + layout.palette_entry * layout.palette_count;
        // Entries the file has no room for are black, as past the palette.
        if (palette_end > layout.pixels_at) {
            layout.palette_count = layout.pixels_at > after_header
                                       ? (layout.pixels_at - after_header) / layout.palette_entry
                                       : 0;
        }
        break;
    }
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
    if (layout.pixels_at > file.size() || (file.size() - layout.pixels_at) / stride < layout.height) {
        result.status = PictureStatus::truncated;
        return false;
    }
    return true;
}

void convert_row(const std::uint8_t* stored, const Layout& layout, std::span<const std::uint8_t> file,
                 std::uint8_t* row)
{
    const Field fields[4] = {Field(layout.masks[0]), Field(layout.masks[1]), Field(layout.masks[2]),
                             Field(layout.masks[3])};
    for (std::uint32_t x = 0; x < layout.width; ++x, row += 4) {
        switch (layout.depth) {
        case 1:
        case 4:
        case 8: {
            const std::size_t bit = std::size_t{x} * layout.depth;
            const auto index =
                static_cast<std::size_t>(stored[bit / 8] >> (8 - layout.depth - bit % 8) & ((1U << layout.depth) - 1));
            if (index < layout.palette_count) {
                const std::uint8_t* entry = file.data() + layout.palette_at + layout.palette_entry * index;
                row[0] = entry[2];
                row[1] = entry[1];
                row[2] = entry[0];
            } else {
                row[0] = row[1] = row[2] = 0;
            }
            row[3] = 255;
            break;
        }
        case 24:
            row[0] = stored[3 * std::size_t{x} + 2];
            row[1] = stored[3 * std::size_t{x} + 1];
            row[2] = stored[3 * std::size_t{x}];
            row[3] = 255;
            break;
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
        convert_row(file.data() + layout.pixels_at + stride * stored_row, layout, file, row.data());
        sink.take_row(row.data());
    }
    sink.end_frame();
    result.status = PictureStatus::ok;
}

}  // namespace pixfold

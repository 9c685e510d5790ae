// GIF files through giflib, every frame of an animation: each frame is drawn
// onto the canvas the file's screen describes, as browsers draw it (a pixel
// of the transparent index keeps what was there; an index past the colour
// map is black), the whole canvas goes to the sink as one frame, and then
// the frame is disposed of as it asks: left, cleared to transparency, or the
// canvas restored to what it was before it. The canvas starts transparent.
// Frame delays are not kept: an .lcd file holds no times. A file that ends
// after a whole frame, its trailer missing, keeps the frames it has.
#include <array>
#include <cstring>

#include <gif_lib.h>

#include "picture_readers.hpp"

// Every index below is within the canvas, a line or a colour map, as the
// clipping and the loops' bounds show.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

int read_from_input(GifFileType* gif, GifByteType* into, int size)
{
    auto* input = static_cast<PictureInput*>(gif->UserData);
    return size <= 0 ? 0 : static_cast<int>(input->read(into, static_cast<std::size_t>(size)));
}

void set_gif_error(PictureResult& result, int error)
{
    if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON) {
        result.status = PictureStatus::truncated;
    } else if (error == D_GIF_ERR_NOT_ENOUGH_MEM) {
        result.status = PictureStatus::out_of_memory;
    } else {
        const char* text = GifErrorString(error);
        set_damaged(result, text != nullptr ? text : "giflib refused it");
    }
}

struct Canvas {
    std::uint32_t width;
    std::uint32_t height;
    Bytes pixels;  // RGBA
    Bytes saved;   // what a frame that restores the canvas puts back
    Bytes line;    // one line of a frame's indices
};

// Where a frame lands on the canvas, clipped to it.
struct FrameArea {
    std::uint32_t left, top, width, height;  // as the frame gives them
    std::uint32_t drawn_width, drawn_height; // within the canvas
};

FrameArea area_of(const GifImageDesc& image, const Canvas& canvas)
{
    FrameArea area{static_cast<std::uint32_t>(image.Left), static_cast<std::uint32_t>(image.Top),
                   static_cast<std::uint32_t>(image.Width), static_cast<std::uint32_t>(image.Height), 0, 0};
    if (area.left < canvas.width && area.top < canvas.height) {
        area.drawn_width = std::min(area.width, canvas.width - area.left);
        area.drawn_height = std::min(area.height, canvas.height - area.top);
    }
    return area;
}

// The rows of an interlaced frame in the order they are stored.
std::uint32_t stored_row(std::uint32_t index, std::uint32_t height, bool interlaced)
{
    if (!interlaced) {
        return index;
    }
    constexpr std::array<std::uint32_t, 4> STARTS = {0, 4, 2, 1};
    constexpr std::array<std::uint32_t, 4> STEPS = {8, 8, 4, 2};
    for (std::size_t pass = 0; pass < 4; ++pass) {
        const std::uint32_t rows = height > STARTS[pass] ? (height - STARTS[pass] + STEPS[pass] - 1) / STEPS[pass] : 0;
        if (index < rows) {
            return STARTS[pass] + index * STEPS[pass];
        }
        index -= rows;
    }
    return 0;
}

// Reads the frame's lines and draws them; false with the result set.
bool draw_frame(GifFileType* gif, Canvas& canvas, int transparent, PictureResult& result)
{
    const GifImageDesc& image = gif->Image;
    const FrameArea area = area_of(image, canvas);
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    const int colours = map != nullptr ? map->ColorCount : 0;
    for (std::uint32_t i = 0; i < area.height; ++i) {
        if (DGifGetLine(gif, canvas.line.data(), static_cast<int>(area.width)) != GIF_OK) {
            set_gif_error(result, gif->Error);
            return false;
        }
        const std::uint32_t y = stored_row(i, area.height, image.Interlace);
        if (y >= area.drawn_height) {
            continue;
        }
        const auto at = static_cast<std::size_t>(area.top + y) * canvas.width + area.left;
        std::uint8_t* out = canvas.pixels.data() + 4 * at;
        for (std::uint32_t x = 0; x < area.drawn_width; ++x, out += 4) {
            const int index = canvas.line.data()[x];
            if (index == transparent) {
                continue;
            }
            if (index < colours) {
                const GifColorType colour = map->Colors[index];
                out[0] = colour.Red;
                out[1] = colour.Green;
                out[2] = colour.Blue;
            } else {
                out[0] = out[1] = out[2] = 0;
            }
            out[3] = 255;
        }
    }
    return true;
}

void clear_area(Canvas& canvas, const FrameArea& area)
{
    for (std::uint32_t y = 0; y < area.drawn_height; ++y) {
        std::memset(canvas.pixels.data() + 4 * (std::size_t{area.top + y} * canvas.width + area.left), 0,
                    4 * std::size_t{area.drawn_width});
    }
}

// Reads an extension, keeping what a graphics control block says of the
// next frame; false with the result set.
bool read_extension(GifFileType* gif, GraphicsControlBlock& control, PictureResult& result)
{
    int code = 0;
    GifByteType* extension = nullptr;
    if (DGifGetExtension(gif, &code, &extension) != GIF_OK) {
        set_gif_error(result, gif->Error);
        return false;
    }
    if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr &&
        DGifExtensionToGCB(extension[0], extension + 1, &control) != GIF_OK) {
        set_damaged(result, "damaged graphics control extension");
        return false;
    }
    while (extension != nullptr) {
        if (DGifGetExtensionNext(gif, &extension) != GIF_OK) {
            set_gif_error(result, gif->Error);
            return false;
        }
    }
    return true;
}

// Reads a frame, draws it, gives the canvas to the sink and disposes of the
// frame as `control` asks; false with the result set.
bool read_frame(GifFileType* gif, const GraphicsControlBlock& control, Canvas& canvas, FrameSink& sink,
                PictureResult& result)
{
    if (DGifGetImageDesc(gif) != GIF_OK) {
        set_gif_error(result, gif->Error);
        return false;
    }
    const FrameArea area = area_of(gif->Image, canvas);
    if (area.width == 0 || area.height == 0 || beyond_picture_limits(area.width, area.height)) {
        set_damaged(result, "a frame's size is out of bounds");
        return false;
    }
    const bool restores = control.DisposalMode == DISPOSE_PREVIOUS;
    const std::size_t canvas_size = 4 * std::size_t{canvas.width} * canvas.height;
    if (canvas.line.size() < area.width) {
        canvas.line = Bytes(area.width);
    }
    if (restores && canvas.saved.empty()) {
        canvas.saved = Bytes(canvas_size);
    }
    if (canvas.line.empty() || (restores && canvas.saved.empty())) {
        result.status = PictureStatus::out_of_memory;
        return false;
    }
    if (restores) {
        std::memcpy(canvas.saved.data(), canvas.pixels.data(), canvas_size);
    }
    if (!draw_frame(gif, canvas, control.TransparentColor, result)) {
        return false;
    }
    if (!sink.start_frame(canvas.width, canvas.height)) {
        result.status = PictureStatus::refused;
        return false;
    }
    for (std::uint32_t y = 0; y < canvas.height; ++y) {
        give_row(sink, canvas.pixels.data() + 4 * std::size_t{canvas.width} * y);
    }
    sink.end_frame();
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
        clear_area(canvas, area);
    } else if (restores) {
        std::memcpy(canvas.pixels.data(), canvas.saved.data(), canvas_size);
    }
    return true;
}

void read_frames(GifFileType* gif, FrameSink& sink, PictureResult& result)
{
    Canvas canvas{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight), Bytes(),
                  Bytes(), Bytes()};
    result.width = canvas.width;
    result.height = canvas.height;
    if (canvas.width == 0 || canvas.height == 0) {
        set_damaged(result, "no pixels");
        return;
    }
    if (beyond_picture_limits(canvas.width, canvas.height)) {
        result.status = PictureStatus::too_large;
        return;
    }
    const std::size_t canvas_size = 4 * std::size_t{canvas.width} * canvas.height;
    canvas.pixels = Bytes(canvas_size);
    if (canvas.pixels.empty()) {
        result.status = PictureStatus::out_of_memory;
        return;
    }
    std::memset(canvas.pixels.data(), 0, canvas_size);
    constexpr GraphicsControlBlock NO_CONTROL{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    GraphicsControlBlock control = NO_CONTROL;
    std::size_t frames = 0;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK) {
            // A file cut after a whole frame keeps its frames.
            if (frames == 0 || gif->Error != D_GIF_ERR_READ_FAILED) {
                set_gif_error(result, gif->Error);
            }
            return;
        }
        switch (record) {
        case TERMINATE_RECORD_TYPE:
            if (frames == 0) {
                set_damaged(result, "no picture in the file");
            }
            return;
        case EXTENSION_RECORD_TYPE:
            if (!read_extension(gif, control, result)) {
                return;
            }
            break;
        case IMAGE_DESC_RECORD_TYPE:
            if (!read_frame(gif, control, canvas, sink, result)) {
                return;
            }
            ++frames;
            control = NO_CONTROL;
            break;
        default: set_damaged(result, "unknown record"); return;
        }
    }
}

}  // namespace

void read_gif(PictureInput& input, FrameSink& sink, PictureResult& result)
{
    result.status = PictureStatus::ok;
    int error = 0;
    GifFileType* gif = DGifOpen(&input, read_from_input, &error);
    if (gif == nullptr) {
        set_gif_error(result, error);
        return;
    }
    read_frames(gif, sink, result);
    (void)DGifCloseFile(gif, &error);
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

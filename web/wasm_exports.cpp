// The core library's interface to the page, as a WebAssembly module that
// imports nothing: plain functions over buffers in the module's own memory.
//
// The page writes its input into a buffer, calls a function, and reads the
// result from the buffer the function names:
//
//   picture_buffer(bytes)   room for one RGBA picture, at the start of the heap
//   setting_values()        the value of each setting, in the table's order
//   resample(w, h)          first stage, picture buffer -> grey_levels
//   light()                 second stage, grey_levels -> frame_buffer
//   frame_of_bitmap()       bitmap_buffer (a BMP of pixfold's shape) -> frame_buffer
//   bitmap_of_frame()       frame_buffer -> bitmap_buffer (the BMP pixunfold writes)
//   png_file_buffer(bytes)  room for a PNG file, at the start of the heap
//   decode_png(bytes)       that file -> png_pixels(), by pixprep's rules
//   c_input_buffer(bytes)   room for a C header's input, at the start of the heap
//   c_header(n, bytes, p)   that input -> c_header_text(), c_header_size()
//   c_names(n, bytes)       the same input without frames -> the names alone, there too
//   pack_input_buffer(n, bytes)  room for n frames, their delays and a C name
//   pack(n, bytes, header)  that input -> packed_output(), packed_output_size():
//                           the packed animation (.pxa), or the C header of it
//   c_array_start(frames)   room for that many frames read from a C array or
//                           hex dump, at the start of the heap; gives the
//                           buffer for the text's parts
//   c_array_read(bytes)     the next part, from that buffer
//   c_array_finish()        the status; the frames at c_array_frames(), and
//                           c_array_bytes() of them, and
//                           c_array_fault_text(frames) the core's words
//
// and asks the core what the commands know, so that it offers, states and
// checks the same: the settings' table (setting_count() and the setting_...
// functions), the bounds (source_block_size(), max_picture_side(),
// max_picture_pixels(), max_picture_file_size()), the geometry (display_width(),
// display_height(), frame_size(), pixel_data_offset()) and what a PNG
// decoding status means (png_status_text()).
//
// Memory is one fixed block of static buffers and, after it, the picture
// buffer, grown for the largest picture asked for and never shrunk; a PNG
// file goes where the picture buffer starts, and its pixels after it, until
// the page has copied them. A C header's input, or the frames to pack, goes
// there too, and the memory the generator and the encoder take (operator new)
// after it: blocks of a power of two bytes, each freed one kept for the next
// of its size, so that packing a thousand frames needs no more than its
// largest moment; all taken back at once when the next header or packing
// starts, so that the result stays where it is until then. Pointers into
// memory stay valid when it grows; views of it in JavaScript do not.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pixfold/c_array_reading.hpp"
#include "pixfold/c_names.hpp"
#include "pixfold/c_source.hpp"
#include "pixfold/convert.hpp"
#include "pixfold/frame_orientation.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/png_decoding.hpp"
#include "pixfold/lit_picture.hpp"
#include "pixfold/pack.hpp"
#include "pixfold/prepare.hpp"
#include "pixfold/settings.hpp"

#define PIXFOLD_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The first byte past the module's static data and stack, placed by the linker.
extern "C" unsigned char __heap_base;

namespace {

using namespace pixfold;

constexpr std::uint32_t WASM_PAGE_SIZE = 65536;
// The most bytes a picture within the limits takes, 4 a pixel: the PNG file
// limit is the same number.
static_assert(MAX_PICTURE_FILE_SIZE == 4 * MAX_PICTURE_PIXELS);

// Status returned by resample when the picture buffer is smaller than the
// picture said to be in it; the others are PrepareStatus values.
constexpr std::uint32_t PICTURE_NOT_IN_BUFFER = 255;

// decode_png's status when the pixels do not fit in memory; the others are
// PngDecodeStatus values.
constexpr std::uint32_t PNG_OUT_OF_MEMORY = 5;

GreyPicture grey;
constinit PngDecoder png;
unsigned char* png_pixels_at = nullptr;
DisplayImage frame;
SourceBlock bitmap;
constexpr std::array<std::uint32_t, SETTING_COUNT> defaults()
{
    std::array<std::uint32_t, SETTING_COUNT> values{};
    for (std::size_t index = 0; index < SETTING_COUNT; ++index) {
        values.at(index) = SETTINGS.at(index).default_value;
    }
    return values;
}

std::array<std::uint32_t, SETTING_COUNT> values = defaults();
std::uint64_t picture_capacity = 0;

// The C header's input, its generator's memory and its text.
std::uint64_t c_input_capacity = 0;
unsigned char* generator_next = nullptr;
const char* c_text = nullptr;
std::uint32_t c_text_size = 0;

// The generator's blocks: 2^k bytes after a 16-byte head that holds k, and
// for each k the freed blocks of that size, a list through their first bytes.
constexpr std::size_t BLOCK_HEAD = 16;
constexpr std::size_t BLOCK_SIZES = 32;
std::array<unsigned char*, BLOCK_SIZES> free_blocks{};

// The frames to pack, the packed animation or its header, and its size.
std::uint64_t pack_input_capacity = 0;
const unsigned char* packed_at = nullptr;
std::uint32_t packed_size = 0;

// c_header's status when its input is not as the page says it is; the
// others are NamingStatus values.
constexpr std::uint32_t C_INPUT_NOT_IN_BUFFER = 255;

unsigned char* aligned(std::uintptr_t at)
{
    return reinterpret_cast<unsigned char*>((at + 15) & ~std::uintptr_t{15});
}

unsigned char* picture_start()
{
    return aligned(reinterpret_cast<std::uintptr_t>(&__heap_base));
}

// Grows memory to hold `bytes` bytes from `start`; false when it cannot.
bool have_room(const unsigned char* start, std::uint64_t bytes)
{
    const std::uint64_t end = reinterpret_cast<std::uintptr_t>(start) + bytes;
    const std::uint64_t have = std::uint64_t{__builtin_wasm_memory_size(0)} * WASM_PAGE_SIZE;
    if (end <= have) {
        return true;
    }
    if (end > (std::uint64_t{1} << 32)) {
        return false;
    }
    const std::uint64_t pages = (end - have + WASM_PAGE_SIZE - 1) / WASM_PAGE_SIZE;
    return __builtin_wasm_memory_grow(0, static_cast<std::size_t>(pages)) != static_cast<std::size_t>(-1);
}

// The settings in setting_values(); one beyond its setting's bounds is the
// setting's default.
PrepareOptions options_of_values()
{
    PrepareOptions options;
    for (std::size_t index = 0; index < SETTING_COUNT; ++index) {
        const Setting& entry = SETTINGS[index];     // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
        const std::uint32_t value = values[index];  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
        set_setting(options, static_cast<SettingId>(index),
                    value >= entry.minimum && value <= entry.maximum ? value : entry.default_value);
    }
    return options;
}

// For each setting, whether it takes part in the first stage: changing it
// changes what resample_picture is given.
constexpr std::array<bool, SETTING_COUNT> first_stage()
{
    std::array<bool, SETTING_COUNT> resamples{};
    const PrepareOptions original;
    for (std::size_t index = 0; index < SETTING_COUNT; ++index) {
        PrepareOptions changed;
        const unsigned default_value = SETTINGS.at(index).default_value;
        set_setting(changed, static_cast<SettingId>(index), default_value == 0 ? 1 : default_value - 1);
        resamples.at(index) = changed.fit != original.fit || changed.paper != original.paper ||
                              changed.anchor_x != original.anchor_x || changed.anchor_y != original.anchor_y ||
                              quarter_turn(changed.tone.rotation) != quarter_turn(original.tone.rotation);
    }
    return resamples;
}

constexpr std::array<bool, SETTING_COUNT> RESAMPLES = first_stage();

const Setting* setting_at(std::uint32_t index)
{
    return index < SETTING_COUNT ? &SETTINGS[index] : nullptr;  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
}

const SettingValue* value_at(std::uint32_t index, std::uint32_t value)
{
    const Setting* entry = setting_at(index);
    return entry != nullptr && value < entry->values.size() ? &entry->values[value] : nullptr;
}

}  // namespace

// The settings' table: each setting by its index, 0 to setting_count() - 1.
// A text is a NUL-terminated UTF-8 string; an index beyond the table gives
// an empty one, or 0.
PIXFOLD_EXPORT(setting_count) std::uint32_t setting_count()
{
    return SETTING_COUNT;
}

// The setting's one name (the commands' option, pixfold_add_frames' keyword
// in upper case) and the page's label for it.
PIXFOLD_EXPORT(setting_name) const char* setting_name(std::uint32_t index)
{
    const Setting* entry = setting_at(index);
    return entry != nullptr ? entry->name : "";
}

PIXFOLD_EXPORT(setting_label) const char* setting_label(std::uint32_t index)
{
    const Setting* entry = setting_at(index);
    return entry != nullptr ? entry->label : "";
}

// 0 a whole number, 1 one of named values, 2 a flag (SettingKind).
PIXFOLD_EXPORT(setting_kind) std::uint32_t setting_kind(std::uint32_t index)
{
    const Setting* entry = setting_at(index);
    return entry != nullptr ? static_cast<std::uint32_t>(entry->kind) : 0;
}

PIXFOLD_EXPORT(setting_minimum) std::uint32_t setting_minimum(std::uint32_t index)
{
    const Setting* entry = setting_at(index);
    return entry != nullptr ? entry->minimum : 0;
}

// For a choice, its last value's index.
PIXFOLD_EXPORT(setting_maximum) std::uint32_t setting_maximum(std::uint32_t index)
{
    const Setting* entry = setting_at(index);
    return entry != nullptr ? entry->maximum : 0;
}

PIXFOLD_EXPORT(setting_default) std::uint32_t setting_default(std::uint32_t index)
{
    const Setting* entry = setting_at(index);
    return entry != nullptr ? entry->default_value : 0;
}

// 1 where a change of the setting needs resample again, 0 where light alone
// shows it.
PIXFOLD_EXPORT(setting_resamples) std::uint32_t setting_resamples(std::uint32_t index)
{
    return index < SETTING_COUNT && RESAMPLES[index] ? 1 : 0;  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
}

// A choice's values, 0 to setting_maximum(index): the name and the label.
PIXFOLD_EXPORT(setting_value_name) const char* setting_value_name(std::uint32_t index, std::uint32_t value)
{
    const SettingValue* named = value_at(index, value);
    return named != nullptr ? named->name : "";
}

PIXFOLD_EXPORT(setting_value_label) const char* setting_value_label(std::uint32_t index, std::uint32_t value)
{
    const SettingValue* named = value_at(index, value);
    return named != nullptr ? named->label : "";
}

// Where the page writes each setting's value, in the table's order, before
// resample and light; every one starts as its default.
PIXFOLD_EXPORT(setting_values) std::uint32_t* setting_values()
{
    return values.data();
}

// Makes room for `bytes` bytes of picture and returns where they go, or 0 when
// the picture would be larger than preparation takes or memory cannot grow.
PIXFOLD_EXPORT(picture_buffer) unsigned char* picture_buffer(std::uint32_t bytes)
{
    if (bytes > MAX_PICTURE_FILE_SIZE) {
        return nullptr;
    }
    if (!have_room(picture_start(), bytes)) {
        return nullptr;
    }
    if (bytes > picture_capacity) {
        picture_capacity = bytes;
    }
    return picture_start();
}

// The first stage on the picture in the picture buffer, with the settings
// in setting_values(); returns a PrepareStatus, or PICTURE_NOT_IN_BUFFER. The
// grey picture is kept for light, which may then run any number of times.
PIXFOLD_EXPORT(resample) std::uint32_t resample(std::uint32_t width, std::uint32_t height)
{
    if (std::uint64_t{width} * height * 4 > picture_capacity) {
        return PICTURE_NOT_IN_BUFFER;
    }
    const RgbaPicture picture{picture_start(), width, height};
    const PrepareOptions options = options_of_values();
    return static_cast<std::uint32_t>(resample_picture(picture, options, grey));
}

// The kept grey picture, 256 x 64 levels of 16 bits, row by row: the page
// saves a copy of it per picture and writes it back to light that picture.
PIXFOLD_EXPORT(grey_levels) std::uint16_t* grey_levels()
{
    return grey.levels.data();
}

// The second stage on the kept grey picture, with the settings in
// setting_values(), into the frame buffer; returns the frame buffer.
PIXFOLD_EXPORT(light) unsigned char* light()
{
    frame = frame_of(light_picture(grey, options_of_values().tone));
    return frame.data();
}

// The frame in the frame buffer (one the page did not prepare: a BMP's or a
// .lcd file's) turned, mirrored, flipped and inverted as setting_values()
// say, exactly; returns the frame buffer, or 0, the frame left as it was,
// where the rotation is a quarter turn, which no frame takes exactly.
PIXFOLD_EXPORT(orient) unsigned char* orient()
{
    return orient_frame(frame, options_of_values().tone) ? frame.data() : nullptr;
}

PIXFOLD_EXPORT(frame_buffer) unsigned char* frame_buffer()
{
    return frame.data();
}

PIXFOLD_EXPORT(bitmap_buffer) unsigned char* bitmap_buffer()
{
    return bitmap.data();
}

// pixfold's own conversion of the 2110 bytes in the bitmap buffer; returns
// the frame buffer.
PIXFOLD_EXPORT(frame_of_bitmap) unsigned char* frame_of_bitmap()
{
    convert_to_pages(bitmap, frame);
    return frame.data();
}

// pixunfold's conversion of the frame buffer; returns the bitmap buffer.
PIXFOLD_EXPORT(bitmap_of_frame) unsigned char* bitmap_of_frame()
{
    convert_to_bitmap(frame, bitmap);
    return bitmap.data();
}

// The bytes pixfold reads of a BMP file: a shorter one is refused.
PIXFOLD_EXPORT(source_block_size) std::uint32_t source_block_size()
{
    return SOURCE_BLOCK_SIZE;
}

// The largest picture preparation takes: each side at most max_picture_side,
// and at most max_picture_pixels in all.
PIXFOLD_EXPORT(max_picture_side) std::uint32_t max_picture_side()
{
    return MAX_PICTURE_SIDE;
}

// 1 where a picture of width x height pixels is within those limits, by the
// check preparation itself makes, else 0.
PIXFOLD_EXPORT(within_limits) std::uint32_t picture_within_limits(std::uint32_t width, std::uint32_t height)
{
    return within_limits(width, height) ? 1 : 0;
}

static_assert(MAX_PICTURE_PIXELS <= UINT32_MAX, "the page reads the bound as a 32-bit number");

PIXFOLD_EXPORT(max_picture_pixels) std::uint32_t max_picture_pixels()
{
    return static_cast<std::uint32_t>(MAX_PICTURE_PIXELS);
}

static_assert(MAX_PICTURE_FILE_SIZE <= UINT32_MAX, "the page reads the bound as a 32-bit number");

// The largest PNG file the page reads, as the commands do.
PIXFOLD_EXPORT(max_picture_file_size) std::uint32_t max_picture_file_size()
{
    return static_cast<std::uint32_t>(MAX_PICTURE_FILE_SIZE);
}

// The frame's geometry: its pixels, its bytes, and where a BMP of pixfold's
// shape holds its rows.
PIXFOLD_EXPORT(display_width) std::uint32_t display_width()
{
    return IMAGE_WIDTH;
}

PIXFOLD_EXPORT(display_height) std::uint32_t display_height()
{
    return IMAGE_HEIGHT;
}

PIXFOLD_EXPORT(frame_size) std::uint32_t frame_size()
{
    return DISPLAY_IMAGE_SIZE;
}

PIXFOLD_EXPORT(pixel_data_offset) std::uint32_t pixel_data_offset()
{
    return PIXEL_DATA_OFFSET;
}

// What a decode_png status means, as pixprep says it; PNG_OUT_OF_MEMORY is
// the page's own to word.
PIXFOLD_EXPORT(png_status_text) const char* png_status_text(std::uint32_t status)
{
    if (status > static_cast<std::uint32_t>(PngDecodeStatus::too_large)) {
        return "";
    }
    return png_decode_status_text(static_cast<PngDecodeStatus>(status));
}

// Makes room for a PNG file of `bytes` bytes and returns where it goes, or 0
// when memory cannot grow.
PIXFOLD_EXPORT(png_file_buffer) unsigned char* png_file_buffer(std::uint32_t bytes)
{
    return have_room(picture_start(), bytes) ? picture_start() : nullptr;
}

// Decodes the PNG file of `bytes` bytes in the file buffer as pixprep does;
// returns a PngDecodeStatus, or PNG_OUT_OF_MEMORY. On ok its RGBA pixels are
// at png_pixels(), png_width() x png_height() of them; too_large gives the
// size too, damaged the reason at png_detail().
PIXFOLD_EXPORT(decode_png) std::uint32_t decode_png(std::uint32_t bytes)
{
    const unsigned char* file = picture_start();
    auto status = png.read_header({file, bytes});
    if (status != PngDecodeStatus::ok) {
        return static_cast<std::uint32_t>(status);
    }
    png_pixels_at = aligned(reinterpret_cast<std::uintptr_t>(file) + bytes);
    const std::uint64_t size = 4 * std::uint64_t{png.width()} * png.height();
    if (!have_room(png_pixels_at, size)) {
        return PNG_OUT_OF_MEMORY;
    }
    status = png.read_pixels({png_pixels_at, static_cast<std::size_t>(size)});
    return static_cast<std::uint32_t>(status);
}

PIXFOLD_EXPORT(png_pixels) unsigned char* png_pixels()
{
    return png_pixels_at;
}

PIXFOLD_EXPORT(png_width) std::uint32_t png_width()
{
    return png.width();
}

PIXFOLD_EXPORT(png_height) std::uint32_t png_height()
{
    return png.height();
}

PIXFOLD_EXPORT(png_animated) std::uint32_t png_animated()
{
    return png.animated() ? 1 : 0;
}

PIXFOLD_EXPORT(png_detail) const char* png_detail()
{
    return png.detail();
}

// The generator's memory, from the end of its input on, taken back whole.
void start_generator(const unsigned char* input_end)
{
    generator_next = aligned(reinterpret_cast<std::uintptr_t>(input_end));
    free_blocks.fill(nullptr);
}

// A freed block of the size asked for, or a new one. Running out of memory
// traps: the page's call then fails, and nothing is left half made.
void* operator new(std::size_t bytes)
{
    std::size_t size_class = 4;
    while (size_class < BLOCK_SIZES - 1 && (std::size_t{1} << size_class) < bytes) {
        ++size_class;
    }
    if ((std::size_t{1} << size_class) < bytes || generator_next == nullptr) {
        __builtin_trap();
    }
    unsigned char* block = free_blocks[size_class];  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
    if (block != nullptr) {
        free_blocks[size_class] = *reinterpret_cast<unsigned char**>(block);  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
        return block;
    }
    unsigned char* const head = generator_next;
    if (!have_room(head, BLOCK_HEAD + (std::size_t{1} << size_class))) {
        __builtin_trap();
    }
    *head = static_cast<unsigned char>(size_class);
    generator_next = head + BLOCK_HEAD + (std::size_t{1} << size_class);
    return head + BLOCK_HEAD;
}

void operator delete(void* memory) noexcept
{
    if (memory == nullptr) {
        return;
    }
    auto* const block = static_cast<unsigned char*>(memory);
    const unsigned size_class = *(block - BLOCK_HEAD);
    *reinterpret_cast<unsigned char**>(block) = free_blocks[size_class];  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
    free_blocks[size_class] = block;  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
}

void operator delete(void* memory, std::size_t /*bytes*/) noexcept
{
    operator delete(memory);
}

// The encoder's std::stable_sort asks for its buffer so; there is no C++
// library to define the tag, so the module does.
namespace std {
const nothrow_t nothrow{};
}  // namespace std

void* operator new(std::size_t bytes, const std::nothrow_t& /*tag*/) noexcept
{
    return operator new(bytes);
}

void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept
{
    operator delete(memory);
}

// Makes room for a C header's input of `bytes` bytes and returns where it
// goes, or 0 when memory cannot grow.
PIXFOLD_EXPORT(c_input_buffer) unsigned char* c_input_buffer(std::uint32_t bytes)
{
    if (!have_room(picture_start(), bytes)) {
        return nullptr;
    }
    c_input_capacity = bytes;
    return picture_start();
}

namespace {

// The names of `count` pictures from `text_bytes` bytes of UTF-8 text at
// `text`, each part ended by a NUL: the array's name, then each picture (as
// the page names it) and its stem; false when the text is not so.
bool read_names(const char* text, std::uint32_t text_bytes, std::uint32_t count, FrameNames& names)
{
    const char* const end = text + text_bytes;
    // The next NUL-ended part, or false when the text ends first.
    const auto next_part = [&text, end](std::string_view& part) {
        const char* at = text;
        while (at != end && *at != '\0') {
            ++at;
        }
        if (at == end) {
            return false;
        }
        part = {text, static_cast<std::size_t>(at - text)};
        text = at + 1;
        return true;
    };
    std::string_view name;
    std::vector<NamedPicture> pictures(count);
    bool whole = next_part(name);
    for (NamedPicture& picture : pictures) {
        whole = whole && next_part(picture.picture) && next_part(picture.stem);
    }
    if (!whole || text != end) {
        return false;
    }
    names = name_frames(name, pictures);
    return true;
}

// Keeps `made` in the generator's memory, never destroyed, as the text
// c_header_text() and c_header_size() give until the next one is made.
void keep_text(std::string made)
{
    const std::string& kept = *new std::string(std::move(made));
    c_text = kept.data();
    c_text_size = static_cast<std::uint32_t>(kept.size());
}

}  // namespace

// The C header of `count` frames, named by the core's rules: the input is the
// frames, 2048 bytes each, then the names' text that read_names reads.
// Returns a NamingStatus, or C_INPUT_NOT_IN_BUFFER; c_header_text() is the
// header on ok, else the refusal, made by "pixfold's page", PROGMEM where
// `progmem` is not 0.
PIXFOLD_EXPORT(c_header) std::uint32_t c_header(std::uint32_t count, std::uint32_t text_bytes, std::uint32_t progmem)
{
    const std::uint64_t frame_bytes = std::uint64_t{count} * DISPLAY_IMAGE_SIZE;
    if (frame_bytes + text_bytes > c_input_capacity) {
        return C_INPUT_NOT_IN_BUFFER;
    }
    const unsigned char* input = picture_start();
    start_generator(input + static_cast<std::uintptr_t>(frame_bytes + text_bytes));
    FrameNames names;
    if (!read_names(reinterpret_cast<const char*>(input + frame_bytes), text_bytes, count, names)) {
        return C_INPUT_NOT_IN_BUFFER;
    }
    keep_text(names.status == NamingStatus::ok
                  ? standalone_header(names, "pixfold's page", progmem != 0,
                                      {input, static_cast<std::size_t>(frame_bytes)})
                  : names.refusal);
    return static_cast<std::uint32_t>(names.status);
}

// The names the C header of `count` frames would use, so that the page shows
// them before the header is made: the input is c_header's without the frames.
// Returns what c_header does; c_header_text() is, on ok, one line each: the
// array, the count, then each picture's constant, in the order of first
// places (its index is its first place); else the refusal.
PIXFOLD_EXPORT(c_names) std::uint32_t c_names(std::uint32_t count, std::uint32_t text_bytes)
{
    if (text_bytes > c_input_capacity) {
        return C_INPUT_NOT_IN_BUFFER;
    }
    const unsigned char* input = picture_start();
    start_generator(input + text_bytes);
    FrameNames names;
    if (!read_names(reinterpret_cast<const char*>(input), text_bytes, count, names)) {
        return C_INPUT_NOT_IN_BUFFER;
    }
    if (names.status != NamingStatus::ok) {
        keep_text(names.refusal);
        return static_cast<std::uint32_t>(names.status);
    }
    std::string lines = names.array + "\n" + names.count;
    for (const FrameConstant& constant : names.constants) {
        lines += "\n" + constant.name;
    }
    keep_text(std::move(lines));
    return static_cast<std::uint32_t>(names.status);
}

PIXFOLD_EXPORT(c_header_text) const char* c_header_text()
{
    return c_text;
}

PIXFOLD_EXPORT(c_header_size) std::uint32_t c_header_size()
{
    return c_text_size;
}

// Makes room for `count` frames to pack, 2048 bytes each, then a delay for
// each in milliseconds (16 bits, little-endian), then `name_bytes` bytes of
// UTF-8: the C name of the header; returns where the frames go, or 0 when
// memory cannot grow.
PIXFOLD_EXPORT(pack_input_buffer) unsigned char* pack_input_buffer(std::uint32_t count, std::uint32_t name_bytes)
{
    const std::uint64_t bytes = std::uint64_t{count} * (DISPLAY_IMAGE_SIZE + 2) + name_bytes;
    if (!have_room(picture_start(), bytes)) {
        return nullptr;
    }
    pack_input_capacity = bytes;
    return picture_start();
}

// pack's status when its input is not as the page says, or it holds no
// frame or more than a packed animation holds; the others are NamingStatus
// values.
constexpr std::uint32_t PACK_INPUT_REFUSED = 255;

// The packed animation of the `count` frames in the input, each shown for
// its delay, by the core's encoder, as pixpack and pixprep write it; with
// `header` not 0, the C header that holds it, named by the core's rules
// after the input's name and made by "pixfold's page". Returns 0, a
// NamingStatus for a name those rules refuse (packed_output() then holds the
// refusal), or PACK_INPUT_REFUSED.
PIXFOLD_EXPORT(pack) std::uint32_t pack(std::uint32_t count, std::uint32_t name_bytes, std::uint32_t header)
{
    const std::uint64_t bytes = std::uint64_t{count} * (DISPLAY_IMAGE_SIZE + 2) + name_bytes;
    if (count == 0 || count > MAX_PACKED_FRAMES || bytes > pack_input_capacity) {
        return PACK_INPUT_REFUSED;
    }
    const unsigned char* input = picture_start();
    start_generator(input + static_cast<std::uintptr_t>(bytes));
    std::vector<DisplayImage> frames(count);
    std::vector<std::uint16_t> delays(count);
    const unsigned char* delay_at = input + std::size_t{count} * DISPLAY_IMAGE_SIZE;
    for (std::size_t index = 0; index < count; ++index) {
        __builtin_memcpy(frames[index].data(), input + index * DISPLAY_IMAGE_SIZE, DISPLAY_IMAGE_SIZE);
        delays[index] = static_cast<std::uint16_t>(delay_at[2 * index] | delay_at[2 * index + 1] << 8);
    }
    const std::string_view name(reinterpret_cast<const char*>(delay_at + 2 * std::size_t{count}), name_bytes);
    const PackedNames names = name_packed(name);
    if (header != 0 && names.status != NamingStatus::ok) {
        const std::string& refusal = *new std::string(names.refusal);
        packed_at = reinterpret_cast<const unsigned char*>(refusal.data());
        packed_size = static_cast<std::uint32_t>(refusal.size());
        return static_cast<std::uint32_t>(names.status);
    }
    // Made in the generator's memory, and never destroyed, so that the
    // result stays until the next is made.
    const std::vector<std::uint8_t>& stream = *new std::vector<std::uint8_t>(pack_frames(frames, delays));
    packed_at = stream.data();
    packed_size = static_cast<std::uint32_t>(stream.size());
    if (header != 0) {
        const std::string& text = *new std::string(packed_standalone_header(names, "pixfold's page", count, stream));
        packed_at = reinterpret_cast<const unsigned char*>(text.data());
        packed_size = static_cast<std::uint32_t>(text.size());
    }
    return 0;
}

PIXFOLD_EXPORT(packed_output) const unsigned char* packed_output()
{
    return packed_at;
}

PIXFOLD_EXPORT(packed_output_size) std::uint32_t packed_output_size()
{
    return packed_size;
}

// ---- C arrays and hex dumps read back ---------------------------------------

namespace {

// The most of a text the page gives at a time.
constexpr std::uint32_t C_ARRAY_PART_SIZE = 65536;

constinit CArrayReader c_array{{}};
CArrayResult c_array_result;
CArrayFaultText c_array_fault;
unsigned char* c_array_part = nullptr;

}  // namespace

// Makes room for `frames` frames and, after them, for a part of the text of
// up to c_array_part_size() bytes, and starts reading a new text; returns
// where its parts go, or 0 when memory cannot grow.
PIXFOLD_EXPORT(c_array_start) unsigned char* c_array_start(std::uint32_t frames)
{
    const std::uint64_t room = std::uint64_t{frames} * DISPLAY_IMAGE_SIZE;
    if (!have_room(picture_start(), room + 16 + C_ARRAY_PART_SIZE)) {
        return nullptr;
    }
    const auto frame_bytes = static_cast<std::size_t>(room);
    unsigned char* const part = aligned(reinterpret_cast<std::uintptr_t>(picture_start()) + frame_bytes);
    c_array = CArrayReader({picture_start(), frame_bytes});
    c_array_part = part;
    return part;
}

PIXFOLD_EXPORT(c_array_part_size) std::uint32_t c_array_part_size()
{
    return C_ARRAY_PART_SIZE;
}

// Reads the next `bytes` bytes of the text from the part's buffer; 0 once a
// fault has been found, when the rest need not be given.
PIXFOLD_EXPORT(c_array_read) std::uint32_t c_array_read(std::uint32_t bytes)
{
    if (c_array_part == nullptr || bytes > C_ARRAY_PART_SIZE) {
        return 0;
    }
    return c_array.read({c_array_part, bytes}) ? 1 : 0;
}

// The text has ended: a CArrayStatus. On ok the frames are at
// c_array_frames(), c_array_bytes() bytes of them; too_many_bytes leaves the
// first frames there, as many as there is room for.
PIXFOLD_EXPORT(c_array_finish) std::uint32_t c_array_finish()
{
    c_array_result = c_array.finish();
    return static_cast<std::uint32_t>(c_array_result.status);
}

PIXFOLD_EXPORT(c_array_frames) unsigned char* c_array_frames()
{
    return picture_start();
}

// Held at the largest 32-bit number, which no text the page can hold reaches.
PIXFOLD_EXPORT(c_array_bytes) std::uint32_t c_array_bytes()
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(c_array_result.bytes, UINT32_MAX));
}

// What the last text's status says, in the core's words, with `frames` the
// most the page keeps.
PIXFOLD_EXPORT(c_array_fault_text) const char* c_array_fault_text(std::uint32_t frames)
{
    c_array_fault = pixfold::c_array_fault_text(c_array_result, frames);
    return c_array_fault.data();
}

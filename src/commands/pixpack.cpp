// pixpack [--delay=MS] frames.lcd packed.pxa
// pixpack --unpack packed.pxa frames.lcd
//
// Packs the 2048-byte frames of an .lcd file, one after another, into a
// packed animation (docs/packed-animations.md) with the core's encoder, or
// unpacks one through the C player that firmware runs, so that what is
// unpacked here is what a device shows. The input is read whole and checked
// against its bound before any memory is taken for it; the output is opened
// only once it is made, so a refused input leaves the output untouched and
// both paths may name the same file.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <vector>

#include "command_messages.hpp"
#include "delay_option.hpp"
#include "native_text.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/pack.hpp"
#include "pixfold_player.h"
#include "platform.hpp"

namespace pixfold {
namespace {

// Exit statuses, as the manual page lists them.
enum Status : int {
    written = 0,
    cannot_read = 1,   // the input cannot be opened or read, or does not fit in memory
    usage = 2,         // the command line is wrong
    not_taken = 3,     // the input is not what pixpack takes, within the limits
    cannot_write = 4,  // the output cannot be written
};

// The most frames a packed animation holds, and so the largest .lcd packed
// and the most an unpacking writes: 65,535 frames, 128 MiB less 2 KiB.
constexpr std::uint64_t MAX_FRAMES_SIZE = std::uint64_t{MAX_PACKED_FRAMES} * DISPLAY_IMAGE_SIZE;
// The largest .pxa unpacked: well above what the encoder writes for the most
// frames (each at most a literal of the whole frame and a few bytes more).
constexpr std::uint64_t MAX_PACKED_SIZE = std::uint64_t{1} << 28;
static_assert(MAX_PACKED_SIZE > 8 + 4 * std::uint64_t{MAX_PACKED_FRAMES} + MAX_PACKED_FRAMES * (DISPLAY_IMAGE_SIZE + 16));

static_assert(MAX_DELAY_MS == 65535 && DEFAULT_DELAY_MS == 100, "the help states the delay's bound and default");
constexpr const char* HELP = "\
Usage: pixpack [--delay=MS] FRAMES PACKED\n\
  or:  pixpack --unpack PACKED FRAMES\n\
Pack the 2048-byte frames of a 256 x 64 monochrome LCD, one after another in\n\
FRAMES (an .lcd file), into the packed animation PACKED (a .pxa file) that\n\
pixfold's player plays on a microcontroller, or unpack one into its frames.\n\
A path of - is standard input or output.\n\
\n\
      --delay=MS        how long each frame stays shown, 0 to 65535\n\
                        milliseconds (default 100)\n\
      --unpack          unpack PACKED into FRAMES\n\
  -h, --help            show this help and exit\n\
      --version         show the version and exit\n\
\n\
Exit status: 0 written, 1 the input cannot be read, 2 wrong usage,\n\
3 not an input pixpack takes, 4 the output cannot be written.\n\
See pixpack(1) for the limits and the details.\n";

// pixpack: <path>: <cause...>, one line on standard error.
void complain(const NativeChar* path, std::initializer_list<const char*> cause)
{
    pixfold::complain("pixpack", path, cause);
}

// The text after `prefix` at the start of `text`, or null.
const NativeChar* after_prefix(const NativeChar* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text != native(*prefix)) {
            return nullptr;
        }
    }
    return text;
}

enum class Request : std::uint8_t { pack, unpack, help, version };

struct CommandLine {
    Request request = Request::pack;
    std::uint16_t delay_ms = DEFAULT_DELAY_MS;
    bool delay_given = false;
    const NativeChar* input = nullptr;
    const NativeChar* output = nullptr;
};

// A usage error's text, `before`, the argument, `after`; then the hint.
int refuse(const char* before, const NativeChar* argument = nullptr, const char* after = "")
{
    put("pixpack: ");
    put(before);
    if (argument != nullptr) {
        put_native(argument, stderr);
    }
    put(after);
    put("\nTry 'pixpack --help' for more information.\n");
    return usage;
}

// Takes `value` as the delay, or refuses it and returns the usage status.
int take_delay(const NativeChar* value, CommandLine& line)
{
    if (!read_delay(value, line.delay_ms)) {
        return refuse(INVALID_DELAY_BEFORE, value, INVALID_DELAY_AFTER);
    }
    line.delay_given = true;
    return written;
}

// Takes `argument`, an option, into `line`, with the argument after it as
// its value where it needs one (`index` then moves past it); on a usage
// error says it and returns the usage status, else written.
int take_option(std::span<NativeChar* const> arguments, std::size_t& index, CommandLine& line)
{
    const NativeChar* argument = arguments[index];
    if (equals(argument, "-h") || equals(argument, "--help")) {
        line.request = Request::help;
    } else if (equals(argument, "--version")) {
        line.request = Request::version;
    } else if (equals(argument, "--unpack")) {
        line.request = Request::unpack;
    } else if (equals(argument, "--delay")) {
        if (index + 1 == arguments.size()) {
            return refuse("option '--delay' needs a value");
        }
        return take_delay(arguments[++index], line);
    } else if (const NativeChar* value = after_prefix(argument, "--delay="); value != nullptr) {
        return take_delay(value, line);
    } else {
        return refuse("unknown option '", argument, "'");
    }
    return written;
}

// Reads the command line (the arguments after the program's name) into
// `line`; on a usage error says it and returns the usage status, else
// written. Options may come anywhere before `--`; help and version win over
// everything after them.
int read_command_line(std::span<NativeChar* const> arguments, CommandLine& line)
{
    std::array<const NativeChar*, 2> operands{};
    std::size_t count = 0;
    bool options_end = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const NativeChar* argument = arguments[index];
        if (!options_end && equals(argument, "--")) {
            options_end = true;
        } else if (!options_end && argument[0] == native('-') && argument[1] != native('\0')) {
            if (const int status = take_option(arguments, index, line); status != written) {
                return status;
            }
            if (line.request == Request::help || line.request == Request::version) {
                return written;
            }
        } else if (count == operands.size()) {
            return refuse("extra operand '", argument, "'");
        } else {
            operands.at(count++) = argument;
        }
    }
    if (line.request == Request::unpack && line.delay_given) {
        return refuse("--delay is for packing: a packed animation carries its delays");
    }
    if (count == 0) {
        return refuse("missing the input and the output");
    }
    if (count == 1) {
        return refuse("missing the output after '", operands[0], "'");
    }
    line.input = operands[0];
    line.output = operands[1];
    return written;
}

// Elements on the heap, taken without exceptions: an allocation that fails
// leaves the array as it was, for the caller to report.
template <typename Element>
class HeapArray {
public:
    HeapArray() = default;
    ~HeapArray() { delete[] data_; }
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    HeapArray(HeapArray&&) = delete;
    HeapArray& operator=(HeapArray&&) = delete;

    [[nodiscard]] Element* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::size_t capacity() const { return capacity_; }
    void set_size(std::size_t size) { size_ = size; }

    // Room for `capacity` elements, keeping those held; false when there is
    // no memory for it.
    bool reserve(std::size_t capacity)
    {
        auto* const larger = new (std::nothrow) Element[capacity];
        if (larger == nullptr) {
            return false;
        }
        std::copy(data_, data_ + size_, larger);
        delete[] data_;
        data_ = larger;
        capacity_ = capacity;
        return true;
    }

    // Gives the memory back.
    void release()
    {
        delete[] data_;
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
    }

private:
    Element* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

using Bytes = HeapArray<unsigned char>;

// Reads the whole input (standard input for `-`) into `bytes`, refusing one
// of more than `limit` bytes before taking memory for it where its size is
// known, and once it has read more than `limit` where it is not;
// `too_large` is the refusal's cause.
Status read_input(const NativeChar* path, std::uint64_t limit, const char* too_large, Bytes& bytes)
{
    const bool standard_input = is_standard_stream(path);
    std::FILE* input = standard_input ? stdin : open_for_reading(path);
    if (input == nullptr) {
        complain(path, {"cannot open: ", std::strerror(errno)});
        return cannot_read;
    }
    const auto close = [&] {
        if (!standard_input) {
            (void)std::fclose(input);
        }
    };
    const auto size = regular_file_size(input);
    if (size.has_value() && *size > limit) {
        close();
        complain(path, {too_large});
        return not_taken;
    }
    // A regular file's size and one byte more, to see its end; a pipe's
    // room doubles as it fills, to the limit and one byte more.
    constexpr std::size_t FIRST_BLOCK = 65536;
    const auto most = static_cast<std::size_t>(limit + 1);
    std::size_t capacity = size.has_value() ? static_cast<std::size_t>(*size + 1) : FIRST_BLOCK;
    for (;;) {
        if (bytes.size() == bytes.capacity() && !bytes.reserve(capacity)) {
            close();
            complain(path, {"not enough memory to read it"});
            return cannot_read;
        }
        const std::size_t room = bytes.capacity() - bytes.size();
        const std::size_t got = std::fread(bytes.data() + bytes.size(), 1, room, input);
        bytes.set_size(bytes.size() + got);
        if (bytes.size() > limit) {
            close();
            complain(path, {too_large});
            return not_taken;
        }
        if (got < room) {
            break;
        }
        capacity = bytes.capacity() < most / 2 ? bytes.capacity() * 2 : most;
    }
    const bool failed = std::ferror(input) != 0;
    const int cause = errno;
    close();
    if (failed) {
        complain(path, {"cannot read: ", std::strerror(cause)});
        return cannot_read;
    }
    return written;
}

Status write_output(const NativeChar* path, const unsigned char* bytes, std::size_t size)
{
    return pixfold::write_output("pixpack", path, {bytes, size}) ? written : cannot_write;
}

int pack(const CommandLine& line)
{
    static_assert(MAX_FRAMES_SIZE == 134215680);
    Bytes bytes;
    if (const Status status =
            read_input(line.input, MAX_FRAMES_SIZE, "file too large: pixpack packs at most 65535 frames", bytes);
        status != written) {
        return status;
    }
    if (bytes.size() == 0) {
        complain(line.input, {"empty: no frame to pack"});
        return not_taken;
    }
    if (bytes.size() % DISPLAY_IMAGE_SIZE != 0) {
        put("pixpack: ");
        put_native(line.input, stderr);
        put(": ");
        put(bytes.size());
        put(" bytes, not a whole number of 2048-byte frames\n");
        return not_taken;
    }
    const std::size_t count = bytes.size() / DISPLAY_IMAGE_SIZE;
    HeapArray<DisplayImage> frames;
    HeapArray<std::uint16_t> delays;
    if (!frames.reserve(count) || !delays.reserve(count)) {
        complain(line.input, {"not enough memory to pack it"});
        return cannot_read;
    }
    for (std::size_t index = 0; index < count; ++index) {
        std::memcpy(frames.data()[index].data(), bytes.data() + index * DISPLAY_IMAGE_SIZE, DISPLAY_IMAGE_SIZE);
        delays.data()[index] = line.delay_ms;
    }
    bytes.release();
    const std::vector<std::uint8_t> packed = pack_frames({frames.data(), count}, {delays.data(), count});
    return write_output(line.output, packed.data(), packed.size());
}

int unpack(const CommandLine& line)
{
    Bytes stream;
    if (const Status status =
            read_input(line.input, MAX_PACKED_SIZE, "file too large: pixpack unpacks at most 256 MiB", stream);
        status != written) {
        return status;
    }
    pixfold_player player{};
    switch (pixfold_player_open(&player, stream.data(), stream.size())) {
    case 0: break;
    case PIXFOLD_PLAYER_NOT_PACKED: complain(line.input, {"not a packed animation"}); return not_taken;
    case PIXFOLD_PLAYER_VERSION:
        complain(line.input, {"a version of the packed animation format pixpack does not know"});
        return not_taken;
    default: complain(line.input, {"truncated packed animation"}); return not_taken;
    }
    // The header's frame count bounds what is written: a stream whose frames
    // say otherwise is damaged.
    const std::size_t count = stream.data()[4] | static_cast<std::size_t>(stream.data()[5]) << 8;
    Bytes frames;
    if (!frames.reserve(count * DISPLAY_IMAGE_SIZE)) {
        complain(line.input, {"not enough memory for its frames"});
        return cannot_read;
    }
    DisplayImage frame{};
    for (;;) {
        const int played = pixfold_player_next(&player, frame.data());
        if (played == 0) {
            break;
        }
        if (played < 0 || frames.size() == frames.capacity()) {
            complain(line.input, {"damaged packed animation"});
            return not_taken;
        }
        std::memcpy(frames.data() + frames.size(), frame.data(), frame.size());
        frames.set_size(frames.size() + frame.size());
    }
    if (frames.size() != frames.capacity()) {
        complain(line.input, {"damaged packed animation"});
        return not_taken;
    }
    return write_output(line.output, frames.data(), frames.size());
}

}  // namespace
}  // namespace pixfold

int COMMAND_ENTRY_POINT(int argc, pixfold::NativeChar* argv[])
{
    using namespace pixfold;
    if (!prepare_standard_streams()) {
        return cannot_read;
    }
    CommandLine line;
    if (read_command_line({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)}, line) != written) {
        return usage;
    }
    switch (line.request) {
    case Request::help: (void)std::fputs(HELP, stdout); return written;
    case Request::version: (void)std::fputs("pixpack (pixfold) " PIXFOLD_VERSION "\n", stdout); return written;
    case Request::unpack: return unpack(line);
    case Request::pack: break;
    }
    return pack(line);
}

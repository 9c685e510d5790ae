#include "png_reading.hpp"

#include <cstring>
#include <utility>

namespace pixfold {

namespace {

constexpr std::size_t FIRST_SIZE = std::size_t{1} << 16;
constexpr auto MOST_HELD = static_cast<std::size_t>(MAX_PNG_FILE_SIZE) + 1;

// Room for more bytes after those read, or false and the status set.
bool make_room(PngFile& file)
{
    if (file.size == MOST_HELD) {
        file.status = PngFileStatus::too_large;
        return false;
    }
    // Doubling, so that a large file costs few copies, and the limit and its
    // byte as soon as that reaches the limit, so that the largest file is
    // copied no more than once.
    const std::size_t doubled = file.bytes.empty() ? FIRST_SIZE : 2 * file.bytes.size();
    Bytes larger(doubled < MAX_PNG_FILE_SIZE ? doubled : MOST_HELD);
    if (larger.empty()) {
        file.status = PngFileStatus::out_of_memory;
        return false;
    }
    if (file.size != 0) {
        std::memcpy(larger.data(), file.bytes.data(), file.size);
    }
    file.bytes = std::move(larger);
    return true;
}

}  // namespace

PngFile read_png_file(std::FILE* input, std::optional<std::uint64_t> regular_size)
{
    PngFile file;
    if (regular_size.has_value()) {
        if (*regular_size > MAX_PNG_FILE_SIZE) {
            file.status = PngFileStatus::too_large;
            return file;
        }
        file.bytes = Bytes(static_cast<std::size_t>(*regular_size) + 1);
        if (file.bytes.empty()) {
            file.status = PngFileStatus::out_of_memory;
            return file;
        }
    }
    for (;;) {
        if (file.size == file.bytes.size() && !make_room(file)) {
            return file;
        }
        file.size += std::fread(file.bytes.data() + file.size, 1, file.bytes.size() - file.size, input);
        if (std::ferror(input) != 0) {
            file.status = PngFileStatus::cannot_read;
            return file;
        }
        if (std::feof(input) != 0) {
            return file;
        }
    }
}

}  // namespace pixfold

/*
 * Grows one buffer and fills its free tail until the stream reports its end or an error, so a
 * short read merely goes round again.
 */
#include "png_reading.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

PngFile read_png_file(std::FILE* input)
{
    constexpr std::size_t FIRST_SIZE = std::size_t{1} << 16;
    constexpr auto MOST_HELD = static_cast<std::size_t>(MAX_PNG_FILE_SIZE) + 1;
    PngFile file;
    for (;;) {
        if (file.size == file.bytes.size()) {
            // Doubling from 65536 bytes reaches 1 GiB, then the cap adds a single byte; only a
            // read that fills that too lands here.
            if (file.size == MOST_HELD) {
                file.status = PngFileStatus::too_large;
                return file;
            }
            // Doubling, so that a large file costs few copies.
            Bytes larger(std::min(file.bytes.empty() ? FIRST_SIZE : 2 * file.bytes.size(), MOST_HELD));
            if (larger.empty()) {
                file.status = PngFileStatus::out_of_memory;
                return file;
            }
            if (file.size != 0) {
                std::memcpy(larger.data(), file.bytes.data(), file.size);
            }
            file.bytes = std::move(larger);
        }
        file.size += std::fread(file.bytes.data() + file.size, 1, file.bytes.size() - file.size, input);
        if (std::ferror(input) != 0) {
            file.status = PngFileStatus::cannot_read;
            return file;
        }
        // A file of exactly 65536 bytes can fill the buffer without setting this; a larger round
        // then reads nothing and ends.
        if (std::feof(input) != 0) {
            return file;
        }
    }
}

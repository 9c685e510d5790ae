// Loaded into pixfold-frames with LD_PRELOAD, rewrites one picture at the
// moment the command opens another, as a drawing program saving a picture
// during a build would: just before the file CHANGE_WHEN_OPENING names is
// opened, the file CHANGE_PICTURE names is given the bytes of the file
// CHANGE_TO names. Every other file opens as it always does, so the other
// programs of a build may load it too.
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Fopen = std::FILE* (*)(const char*, const char*);

std::FILE* real_fopen(const char* path, const char* mode)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives an object pointer
    static const auto real = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, "fopen"));
    return real(path, mode);
}

void copy_file(const char* from, const char* to)
{
    std::FILE* input = real_fopen(from, "rb");
    std::FILE* output = real_fopen(to, "wb");
    if (input != nullptr && output != nullptr) {
        std::array<char, 4096> buffer{};
        std::size_t count = 0;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), input)) > 0) {
            (void)std::fwrite(buffer.data(), 1, count, output);
        }
    }
    if (input != nullptr) {
        (void)std::fclose(input);
    }
    if (output != nullptr) {
        (void)std::fclose(output);
    }
}

}  // namespace

extern "C" std::FILE* fopen(const char* path, const char* mode)
{
    const char* trigger = std::getenv("CHANGE_WHEN_OPENING");
    const char* picture = std::getenv("CHANGE_PICTURE");
    const char* content = std::getenv("CHANGE_TO");
    if (trigger != nullptr && picture != nullptr && content != nullptr && std::strcmp(path, trigger) == 0) {
        copy_file(content, picture);
    }
    return real_fopen(path, mode);
}

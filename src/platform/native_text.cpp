/*
 * Hands the text to the stream in one fputs; on Windows, text that cannot be measured, converted
 * or given memory is silently left out.
 */
#include "native_text.hpp"

#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <new>
#endif

namespace pixfold {

#ifdef _WIN32
void put_native(const NativeChar* text, std::FILE* stream)
{
    // Length -1 counts the terminating zero too, so "é" gives 3 and the result is ready for fputs.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return;
    }
    const std::unique_ptr<char[]> utf8(new (std::nothrow) char[static_cast<std::size_t>(size)]);
    if (utf8 && WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.get(), size, nullptr, nullptr) == size) {
        (void)std::fputs(utf8.get(), stream);
    }
}
#else
void put_native(const NativeChar* text, std::FILE* stream) { (void)std::fputs(text, stream); }
#endif

}  // namespace pixfold

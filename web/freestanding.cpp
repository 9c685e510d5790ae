// The few C library functions a freestanding compiler and libc++'s headers
// still call, for a module built without a C library: copying and filling
// memory, each one bulk-memory instruction (memory.copy, memory.fill);
// comparing, searching and measuring text; and abort, which a failed check of libc++
// calls where there are no exceptions, as a trap.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count)
{
    return __builtin_memmove(destination, source, count);
}

void* memmove(void* destination, const void* source, std::size_t count)
{
    return __builtin_memmove(destination, source, count);
}

void* memset(void* destination, int value, std::size_t count)
{
    return __builtin_memset(destination, value, count);
}

int memcmp(const void* first, const void* second, std::size_t count)
{
    const auto* a = static_cast<const unsigned char*>(first);
    const auto* b = static_cast<const unsigned char*>(second);
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

void* memchr(const void* memory, int value, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(memory);
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == static_cast<unsigned char>(value)) {
            return const_cast<unsigned char*>(bytes + i);
        }
    }
    return nullptr;
}

std::size_t strlen(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

[[noreturn]] void abort()
{
    __builtin_trap();
}

}

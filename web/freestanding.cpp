// The few C library functions a freestanding compiler still calls for copying
// and filling memory, for a module built without a C library. Each is one
// bulk-memory instruction (memory.copy, memory.fill).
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

}

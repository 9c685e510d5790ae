// Moving bytes between the fixed buffers and the strings files are read into.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

std::string bytes_of(const auto& buffer) { return {buffer.begin(), buffer.end()}; }

// The first buffer.size() bytes of `bytes`, which must hold at least that many.
template <typename Buffer>
Buffer buffer_of(const std::string& bytes)
{
    Buffer buffer{};
    if (bytes.size() < buffer.size()) {
        throw std::length_error("too few bytes for the buffer");
    }
    std::copy_n(bytes.begin(), buffer.size(), buffer.begin());
    return buffer;
}

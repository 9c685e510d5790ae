// Writing the user's own text (a path, an option as typed) into a message.
// On Windows arguments come as UTF-16 and are written as UTF-8; elsewhere
// they are bytes and are written unchanged.
#pragma once

#include <cstdio>

#include "platform.hpp"

namespace pixfold {

void put_native(const NativeChar* text, std::FILE* stream);

}  // namespace pixfold

// The same checks compiled as C++, where the header must serve too: its
// declaration links against the C library, and the frames are const.
#include <type_traits>

#include "check_frames.c"

static_assert(std::is_const<std::remove_all_extents<decltype(screens)>::type>::value, "the frames are const");
static_assert(std::extent<decltype(screens), 0>::value == SCREENS_COUNT, "one frame for each picture");
static_assert(std::extent<decltype(screens), 1>::value == 2048, "2048 bytes a frame");

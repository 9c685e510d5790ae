#include <gtest/gtest.h>

#include "extract_bits.hpp"

using namespace pixfold;

namespace {

struct ExtractCase {
    unsigned value;
    unsigned position;
    unsigned count;
    unsigned expected;
};

TEST(ExtractBits, TakesTheFieldBelowPosition)
{
    const ExtractCase cases[] = {
        {0xB4, 5, 3, 6},     // bits 5, 4, 3 are 1, 1, 0
        {0xA5, 0, 1, 1},     // 0xA5 = 1010 0101, bit by bit from bit 0
        {0xA5, 1, 1, 0},
        {0xA5, 2, 1, 1},
        {0xA5, 3, 1, 0},
        {0xA5, 4, 1, 0},
        {0xA5, 5, 1, 1},
        {0xA5, 6, 1, 0},
        {0xA5, 7, 1, 1},
        {0xA5, 7, 8, 0xA5},  // the whole byte
        {0xA5, 7, 4, 0xA},   // high nibble
        {0xA5, 3, 4, 0x5},   // low nibble
        {0xFF, 6, 7, 0x7F},
        {0x00, 7, 8, 0x00},
        {0x80, 7, 1, 1},
        {0x80, 6, 7, 0},     // the field stops below bit 7
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extract_bits(c.value, c.position, c.count), c.expected)
            << "value " << c.value << " position " << c.position << " count " << c.count;
    }
}

static_assert(extract_bits(0xB4, 5, 3) == 6, "usable at compile time");

}  // namespace

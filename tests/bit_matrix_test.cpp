// Transposing is linear over GF(2): the 64 matrices of one element set
// determine it, once it is shown to be linear.
#include "pixfold/bit_matrix.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace pixfold;

namespace {

TEST(TransposeBits, MovesEachElementAcrossTheDiagonal)
{
    EXPECT_EQ(transpose_bits(0), 0U);
    for (unsigned i = 0; i < 8; ++i) {
        for (unsigned j = 0; j < 8; ++j) {
            const std::uint64_t element = std::uint64_t{1} << (8 * i + j);
            const std::uint64_t mirrored = std::uint64_t{1} << (8 * j + i);
            EXPECT_EQ(transpose_bits(element), mirrored) << "(" << i << ", " << j << ")";
        }
    }
}

TEST(TransposeBits, IsLinear)
{
    std::mt19937_64 generator(3);
    for (int n = 0; n < 1000; ++n) {
        const std::uint64_t a = generator();
        const std::uint64_t b = generator();
        ASSERT_EQ(transpose_bits(a ^ b), transpose_bits(a) ^ transpose_bits(b)) << std::hex << a << ", " << b;
    }
}

TEST(TransposeBits, RowBecomesColumn)
{
    EXPECT_EQ(transpose_bits(0x00000000000000FFU), 0x0101010101010101U);  // row 0 -> bit 0 of every byte
    EXPECT_EQ(transpose_bits(0x8080808080808080U), 0xFF00000000000000U);  // column 7 -> row 7
}

}  // namespace

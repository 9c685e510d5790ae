#include "pixfold/bit_matrix.hpp"

#include <gtest/gtest.h>

#include <random>

#include "extract_bits.hpp"

using namespace pixfold;

namespace {

// The same transposition one bit at a time: the plain form that
// transpose_bits is held against.
constexpr std::uint64_t transpose_bits_one_by_one(std::uint64_t matrix)
{
    std::uint64_t transposed = 0;
    for (unsigned row = 0; row < 8; ++row) {
        const auto row_byte = static_cast<unsigned>(matrix >> (8 * row)) & 0xFFU;
        for (unsigned column = 0; column < 8; ++column) {
            transposed |= std::uint64_t{extract_bits(row_byte, column, 1)} << (8 * column + row);
        }
    }
    return transposed;
}

TEST(TransposeBits, MovesEachElementAcrossTheDiagonal)
{
    for (unsigned i = 0; i < 8; ++i) {
        for (unsigned j = 0; j < 8; ++j) {
            const std::uint64_t element = std::uint64_t{1} << (8 * i + j);
            const std::uint64_t mirrored = std::uint64_t{1} << (8 * j + i);
            EXPECT_EQ(transpose_bits_one_by_one(element), mirrored) << "(" << i << ", " << j << ")";
            EXPECT_EQ(transpose_bits(element), mirrored) << "(" << i << ", " << j << ")";
        }
    }
}

TEST(TransposeBits, MatchesTheBitByBitFormOnRandomMatrices)
{
    std::mt19937_64 generator(3);
    for (int n = 0; n < 10000; ++n) {
        const std::uint64_t matrix = generator();
        ASSERT_EQ(transpose_bits(matrix), transpose_bits_one_by_one(matrix)) << std::hex << matrix;
        ASSERT_EQ(transpose_bits(transpose_bits(matrix)), matrix) << std::hex << matrix;
    }
}

TEST(TransposeBits, RowBecomesColumn)
{
    EXPECT_EQ(transpose_bits(0x00000000000000FFu), 0x0101010101010101u);  // row 0 -> bit 0 of every byte
    EXPECT_EQ(transpose_bits(0x8080808080808080u), 0xFF00000000000000u);  // column 7 -> row 7
}

}  // namespace

// The first stage of the preparation (pixfold/prepare.hpp), fed a row at a
// time: a decoder hands each row of RGBA pixels over as it decodes it, from
// the top, and never holds the whole picture. The result is the same, bit
// for bit, as resample_picture's on the whole picture, which is this fed
// every row. No I/O and no heap: the state is a few rows of sums, some 10 KB,
// the same for the portrait canvas, whose rows are shorter.
#pragma once

#include <array>
#include <cstdint>

#include "picture_placement.hpp"
#include "pixfold/layout.hpp"
#include "pixfold/prepare.hpp"

namespace pixfold {

class RowResampler {
public:
    // Checks the size against the limits and, when it is taken, sets every
    // level of `grey` to the options' paper, ready for the rows, which are
    // laid on it as the options' fit, anchor and rotation's canvas say (the
    // first stage's settings; the others are not used). A side of 0 gives
    // empty_picture, a picture beyond the limits picture_too_large; `grey`
    // is left as it was unless the status is ok, and no row may then be given.
    PrepareStatus start(std::uint32_t width, std::uint32_t height, const PrepareOptions& options, GreyPicture& grey);

    // Whether the next row is one the fit uses: a decoder may pass over the
    // rows that are not (those Fill cuts off), giving them to skip_row.
    [[nodiscard]] bool wants_row() const;

    // The next row, `width` pixels of 4 bytes (RgbaPicture's layout), read
    // at once and not kept. Rows come from the top, each once; a canvas row is
    // written to `grey` as soon as the rows it takes have come (on the
    // portrait canvas, turned: a column of the frame). Rows past the
    // picture's height are not to be given.
    void take_row(const std::uint8_t* row);
    void skip_row() { ++row_; }

    // Whether every row the fit uses has come, so `grey` is whole.
    [[nodiscard]] bool finished() const;

private:
    using RowSums = std::array<std::uint64_t, IMAGE_WIDTH>;

    // Where an enlarged frame pixel's centre falls: between picture pixels
    // `index` and `index + 1`, `next_weight` of 2m from the first.
    struct Tap {
        std::uint32_t index;
        std::uint32_t next_weight;
    };
    static Tap enlarging_tap(std::uint32_t k, std::uint32_t n, std::uint32_t m);

    void scale_row(const std::uint8_t* row, RowSums& sums) const;
    void shrink_row(const std::uint8_t* row, RowSums& sums) const;
    void enlarge_row(const std::uint8_t* row, RowSums& sums) const;
    void add(RowSums& total, std::uint64_t weight, const RowSums& sums) const;
    void write_row(std::uint32_t frame_row, const RowSums& total) const;
    void take_shrinking();
    void take_enlarging(std::uint32_t r);

    Placement placement_{};
    GreyPicture* grey_ = nullptr;
    std::uint64_t denominator_ = 1;
    std::uint32_t paper_luma_ = 0;  // a transparent pixel's paper_luma: white's, or 0 for black
    bool turned_ = false;           // the portrait canvas, turned a quarter clockwise onto the frame
    std::array<Tap, IMAGE_WIDTH> taps_{};  // the horizontal taps, where the rows are enlarged
    std::uint32_t row_ = 0;                // picture rows given so far
    std::uint32_t frame_row_ = 0;          // canvas rows of the span written so far
    // Shrinking: the running sum of the frame row being made, and where it ends.
    RowSums total_{};
    std::uint32_t boundary_ = 0;
    std::uint32_t start_ = 0;
    // Enlarging: the last two picture rows scaled, the newest in `current_`.
    std::array<RowSums, 2> rows_{};
    std::uint32_t current_ = 0;
};

}  // namespace pixfold

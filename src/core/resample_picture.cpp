// The first stage, exact: every level is the true average, rounded down once.
//
// A picture pixel's grey on white paper, with alpha a and colour R, G, B, is
//
//     grey = (a (299 R + 587 G + 114 B) + 255000 (255 - a)) / 255000
//
// (the colour over white, a R + 255 (255 - a) over 255 for each channel, then
// Rec. 601 luma in thousandths). The code carries its numerator, `paper_luma`,
// at most 255 * 255000 = 65,025,000 < 2^26.
//
// Each axis scales a span of n picture pixels onto a span of m frame pixels
// (picture_placement.hpp), on its own:
//   n >= m, shrinking (or the same size): in units of 1/m picture pixel,
//     frame pixel k covers [k n, (k + 1) n) and picture pixel p covers
//     [p m, (p + 1) m); p weighs what they share. The weights of one frame
//     pixel add up to D = n: an area average.
//   n < m, enlarging: frame pixel k's centre falls ((2k + 1) n - m) / 2m
//     picture pixels from the centre of pixel 0, held within the first and
//     last centres; the two picture pixels around it weigh 2m - f and f, f the
//     distance in 1/2m steps: bilinear, D = 2m.
// Frame level = floor(256 * sum(wx * wy * paper_luma) / (Dx * Dy * 255000)).
//
// Bounds: Dx * Dy <= 2^28 (n_x n_y <= MAX_PICTURE_PIXELS, 512 n_y and 128 n_x
// <= 2^24 with sides <= 2^15), so a row sum is at most 2^15 * 2^26 = 2^41,
// the full sum at most 2^54 and 256 times it 2^62: all in 64 bits.
#include "picture_placement.hpp"
#include "pixfold/prepare.hpp"

// Every index below is a frame or picture coordinate inside the spans the
// placement gives, as the loops' bounds show.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

constexpr std::uint32_t PAPER_LUMA_PER_LEVEL = 255 * 1000;  // paper_luma of grey 1

constexpr std::uint32_t paper_luma(const std::uint8_t* pixel)
{
    const std::uint32_t alpha = pixel[3];
    const std::uint32_t luma = 299U * pixel[0] + 587U * pixel[1] + 114U * pixel[2];
    return alpha * luma + PAPER_LUMA_PER_LEVEL * (255 - alpha);
}

// One picture row or frame column scaled horizontally: sums over wx, indexed
// by frame x.
using RowSums = std::array<std::uint64_t, IMAGE_WIDTH>;

// Where an enlarged frame pixel's centre falls: between picture pixels
// `index` and `index + 1`, `next_weight` of 2m from the first.
struct Tap {
    std::uint32_t index;
    std::uint32_t next_weight;
};

constexpr Tap enlarging_tap(std::uint32_t k, std::uint32_t n, std::uint32_t m)
{
    const std::int64_t centre = (2 * std::int64_t{k} + 1) * n - m;  // in 1/2m steps
    const std::int64_t step = 2 * std::int64_t{m};
    if (centre <= 0) {
        return {0, 0};
    }
    const auto index = static_cast<std::uint32_t>(centre / step);
    if (index >= n - 1) {
        return {n - 1, 0};
    }
    return {index, static_cast<std::uint32_t>(centre % step)};
}

constexpr std::uint32_t weight_sum(const AxisPlacement& axis)
{
    return axis.picture.count >= axis.frame.count ? axis.picture.count : 2 * axis.frame.count;
}

// The horizontal pass, the same for every row.
class RowScaler {
public:
    explicit RowScaler(const AxisPlacement& axis) : axis_(axis)
    {
        if (!shrinking()) {
            for (std::uint32_t k = 0; k < axis_.frame.count; ++k) {
                taps_[k] = enlarging_tap(k, axis_.picture.count, axis_.frame.count);
            }
        }
    }

    // `row` points at the row's first pixel in the picture span.
    void scale(const std::uint8_t* row, RowSums& sums) const
    {
        if (shrinking()) {
            shrink(row, sums);
        } else {
            enlarge(row, sums);
        }
    }

private:
    [[nodiscard]] bool shrinking() const { return axis_.picture.count >= axis_.frame.count; }

    // A picture pixel is no wider than a frame pixel, so it straddles at most
    // one boundary between frame pixels.
    void shrink(const std::uint8_t* row, RowSums& sums) const
    {
        const std::uint32_t n = axis_.picture.count;
        const std::uint32_t m = axis_.frame.count;
        std::uint64_t* out = sums.data() + axis_.frame.first;
        std::uint64_t sum = 0;
        std::uint32_t boundary = n;  // end of the current frame pixel
        std::uint32_t start = 0;     // start of the current picture pixel
        for (std::uint32_t p = 0; p < n; ++p, row += 4) {
            const std::uint64_t value = paper_luma(row);
            const std::uint32_t end = start + m;
            if (end < boundary) {
                sum += m * value;
            } else {
                *out++ = sum + (boundary - start) * value;
                sum = (end - boundary) * value;
                boundary += n;
            }
            start = end;
        }
    }

    void enlarge(const std::uint8_t* row, RowSums& sums) const
    {
        const std::uint32_t n = axis_.picture.count;
        const std::uint32_t m = axis_.frame.count;
        std::array<std::uint32_t, IMAGE_WIDTH> values{};  // n < m <= IMAGE_WIDTH
        for (std::uint32_t p = 0; p < n; ++p) {
            values[p] = paper_luma(row + 4 * std::size_t{p});
        }
        for (std::uint32_t k = 0; k < m; ++k) {
            const Tap tap = taps_[k];
            std::uint64_t sum = std::uint64_t{2 * m - tap.next_weight} * values[tap.index];
            if (tap.next_weight != 0) {
                sum += std::uint64_t{tap.next_weight} * values[tap.index + 1];
            }
            sums[axis_.frame.first + k] = sum;
        }
    }

    AxisPlacement axis_;
    std::array<Tap, IMAGE_WIDTH> taps_{};
};

// Scales rows vertically as they come and writes each finished frame row.
class PictureScaler {
public:
    PictureScaler(const RgbaPicture& picture, const Placement& placement, GreyPicture& grey)
        : picture_(picture), placement_(placement), rows_(placement.x), grey_(grey),
          denominator_(std::uint64_t{weight_sum(placement.x)} * weight_sum(placement.y) * PAPER_LUMA_PER_LEVEL)
    {
    }

    void scale()
    {
        grey_.levels.fill(GreyPicture::WHITE);
        if (placement_.y.picture.count >= placement_.y.frame.count) {
            shrink();
        } else {
            enlarge();
        }
    }

private:
    void scale_row(std::uint32_t r, RowSums& sums) const
    {
        const std::size_t y = placement_.y.picture.first + std::size_t{r};
        const std::size_t x = placement_.x.picture.first;
        rows_.scale(picture_.pixels + 4 * (y * picture_.width + x), sums);
    }

    // Adds `weight` times `sums` to `total` over the frame span.
    void add(RowSums& total, std::uint64_t weight, const RowSums& sums) const
    {
        const Span span = placement_.x.frame;
        for (std::uint32_t k = span.first; k < span.first + span.count; ++k) {
            total[k] += weight * sums[k];
        }
    }

    void write_row(std::uint32_t frame_row, const RowSums& total) const
    {
        const Span span = placement_.x.frame;
        std::uint16_t* levels = grey_.levels.data() + IMAGE_WIDTH * (placement_.y.frame.first + frame_row);
        for (std::uint32_t k = span.first; k < span.first + span.count; ++k) {
            levels[k] = static_cast<std::uint16_t>(256 * total[k] / denominator_);
        }
    }

    // Each picture row is read once; one straddling two frame rows is shared.
    void shrink() const
    {
        const std::uint32_t n = placement_.y.picture.count;
        const std::uint32_t m = placement_.y.frame.count;
        RowSums sums{};
        RowSums total{};
        std::uint32_t frame_row = 0;
        std::uint32_t boundary = n;
        std::uint32_t start = 0;
        for (std::uint32_t r = 0; r < n; ++r) {
            scale_row(r, sums);
            const std::uint32_t end = start + m;
            if (end < boundary) {
                add(total, m, sums);
            } else {
                add(total, boundary - start, sums);
                write_row(frame_row++, total);
                total = {};
                add(total, end - boundary, sums);
                boundary += n;
            }
            start = end;
        }
    }

    // Frame rows move down the picture rows in order, so the two rows in
    // use are kept and each picture row is scaled once.
    void enlarge() const
    {
        const std::uint32_t n = placement_.y.picture.count;
        const std::uint32_t m = placement_.y.frame.count;
        std::array<RowSums, 2> buffers{};
        RowSums* upper = buffers.data();
        RowSums* lower = upper + 1;
        std::uint32_t upper_row = n;  // none yet
        std::uint32_t lower_row = n;
        for (std::uint32_t j = 0; j < m; ++j) {
            const Tap tap = enlarging_tap(j, n, m);
            if (tap.index != upper_row) {
                if (tap.index == lower_row) {
                    RowSums* const swap = upper;
                    upper = lower;
                    lower = swap;
                    lower_row = n;
                } else {
                    scale_row(tap.index, *upper);
                }
                upper_row = tap.index;
            }
            RowSums total{};
            add(total, 2 * m - tap.next_weight, *upper);
            if (tap.next_weight != 0) {
                if (lower_row != tap.index + 1) {
                    scale_row(tap.index + 1, *lower);
                    lower_row = tap.index + 1;
                }
                add(total, tap.next_weight, *lower);
            }
            write_row(j, total);
        }
    }

    const RgbaPicture& picture_;
    Placement placement_;
    RowScaler rows_;
    GreyPicture& grey_;
    std::uint64_t denominator_;
};

}  // namespace

PrepareStatus resample_picture(const RgbaPicture& picture, Fit fit, GreyPicture& grey)
{
    if (picture.width == 0 || picture.height == 0 || picture.pixels == nullptr) {
        return PrepareStatus::empty_picture;
    }
    if (!within_limits(picture.width, picture.height)) {
        return PrepareStatus::picture_too_large;
    }
    PictureScaler(picture, place_picture(picture.width, picture.height, fit), grey).scale();
    return PrepareStatus::ok;
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

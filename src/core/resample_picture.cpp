// The first stage, exact: every level is the true average, rounded down once.
//
// A picture pixel's grey on white paper, with alpha a and colour R, G, B, is
//
//     grey = (a (299 R + 587 G + 114 B) + 255000 (255 - a)) / 255000
//
// (the colour over white, a R + 255 (255 - a) over 255 for each channel, then
// Rec. 601 luma in thousandths); on black paper the second term is 0. The
// code carries its numerator, `paper_luma`, at most 255 * 255000 =
// 65,025,000 < 2^26.
//
// Each axis scales a span of n picture pixels onto a span of m canvas pixels
// (picture_placement.hpp; the canvas is the frame, or the portrait canvas
// turned onto it), on its own:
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
//
// Rows come one at a time from the top (pixfold/row_resampler.hpp): each
// picture row the fit uses is scaled across once, then weighed into the frame
// rows it falls in, and a frame row is written once its last row has come.
#include "pixfold/row_resampler.hpp"

// Every index below is a frame or picture coordinate inside the spans the
// placement gives, as the loops' bounds show.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)

namespace pixfold {

namespace {

constexpr std::uint32_t PAPER_LUMA_PER_LEVEL = 255 * 1000;  // paper_luma of grey 1

// `paper` is the paper's own paper_luma over 255: PAPER_LUMA_PER_LEVEL for
// white, 0 for black.
constexpr std::uint32_t paper_luma(const std::uint8_t* pixel, std::uint32_t paper)
{
    const std::uint32_t alpha = pixel[3];
    const std::uint32_t luma = 299U * pixel[0] + 587U * pixel[1] + 114U * pixel[2];
    return alpha * luma + paper * (255 - alpha);
}

constexpr bool shrinking(const AxisPlacement& axis) { return axis.picture.count >= axis.frame.count; }

constexpr std::uint32_t weight_sum(const AxisPlacement& axis)
{
    return shrinking(axis) ? axis.picture.count : 2 * axis.frame.count;
}

}  // namespace

// Where enlarged frame pixel k's centre falls, n picture pixels onto m.
RowResampler::Tap RowResampler::enlarging_tap(std::uint32_t k, std::uint32_t n, std::uint32_t m)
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

PrepareStatus RowResampler::start(std::uint32_t width, std::uint32_t height, const PrepareOptions& options,
                                  GreyPicture& grey)
{
    if (width == 0 || height == 0) {
        return PrepareStatus::empty_picture;
    }
    if (!within_limits(width, height)) {
        return PrepareStatus::picture_too_large;
    }
    *this = RowResampler();
    placement_ = place_picture(width, height, options);
    turned_ = quarter_turn(options.tone.rotation);
    grey_ = &grey;
    const bool white = options.paper == Paper::white;
    paper_luma_ = white ? PAPER_LUMA_PER_LEVEL : 0;
    denominator_ = std::uint64_t{weight_sum(placement_.x)} * weight_sum(placement_.y) * PAPER_LUMA_PER_LEVEL;
    if (!shrinking(placement_.x)) {
        for (std::uint32_t k = 0; k < placement_.x.frame.count; ++k) {
            taps_[k] = enlarging_tap(k, placement_.x.picture.count, placement_.x.frame.count);
        }
    }
    boundary_ = placement_.y.picture.count;
    grey.levels.fill(white ? GreyPicture::WHITE : 0);
    return PrepareStatus::ok;
}

bool RowResampler::wants_row() const
{
    const Span span = placement_.y.picture;
    return row_ >= span.first && row_ - span.first < span.count && !finished();
}

bool RowResampler::finished() const { return frame_row_ == placement_.y.frame.count; }

void RowResampler::take_row(const std::uint8_t* row)
{
    if (wants_row()) {
        const std::uint32_t r = row_ - placement_.y.picture.first;
        if (shrinking(placement_.y)) {
            scale_row(row, rows_[0]);
            take_shrinking();
        } else {
            current_ ^= 1U;
            scale_row(row, rows_[current_]);
            take_enlarging(r);
        }
    }
    ++row_;
}

// `row` is the picture row's first pixel; the span starts within it.
void RowResampler::scale_row(const std::uint8_t* row, RowSums& sums) const
{
    row += 4 * std::size_t{placement_.x.picture.first};
    if (shrinking(placement_.x)) {
        shrink_row(row, sums);
    } else {
        enlarge_row(row, sums);
    }
}

// A picture pixel is no wider than a frame pixel, so it straddles at most
// one boundary between frame pixels.
void RowResampler::shrink_row(const std::uint8_t* row, RowSums& sums) const
{
    const std::uint32_t n = placement_.x.picture.count;
    const std::uint32_t m = placement_.x.frame.count;
    std::uint64_t* out = sums.data() + placement_.x.frame.first;
    std::uint64_t sum = 0;
    std::uint32_t boundary = n;    // end of the current frame pixel
    std::uint32_t beginning = 0;   // start of the current picture pixel
    for (std::uint32_t p = 0; p < n; ++p, row += 4) {
        const std::uint64_t value = paper_luma(row, paper_luma_);
        const std::uint32_t end = beginning + m;
        if (end < boundary) {
            sum += m * value;
        } else {
            *out++ = sum + (boundary - beginning) * value;
            sum = (end - boundary) * value;
            boundary += n;
        }
        beginning = end;
    }
}

void RowResampler::enlarge_row(const std::uint8_t* row, RowSums& sums) const
{
    const std::uint32_t n = placement_.x.picture.count;
    const std::uint32_t m = placement_.x.frame.count;
    std::array<std::uint32_t, IMAGE_WIDTH> values{};  // n < m <= IMAGE_WIDTH
    for (std::uint32_t p = 0; p < n; ++p) {
        values[p] = paper_luma(row + 4 * std::size_t{p}, paper_luma_);
    }
    for (std::uint32_t k = 0; k < m; ++k) {
        const Tap tap = taps_[k];
        std::uint64_t sum = std::uint64_t{2 * m - tap.next_weight} * values[tap.index];
        if (tap.next_weight != 0) {
            sum += std::uint64_t{tap.next_weight} * values[tap.index + 1];
        }
        sums[placement_.x.frame.first + k] = sum;
    }
}

// Adds `weight` times `sums` to `total` over the frame span.
void RowResampler::add(RowSums& total, std::uint64_t weight, const RowSums& sums) const
{
    const Span span = placement_.x.frame;
    for (std::uint32_t k = span.first; k < span.first + span.count; ++k) {
        total[k] += weight * sums[k];
    }
}

// Canvas row v is frame row v, or on the portrait canvas frame column
// 255 - v, its pixel u at frame row u: a quarter turn clockwise.
void RowResampler::write_row(std::uint32_t frame_row, const RowSums& total) const
{
    const Span span = placement_.x.frame;
    const std::size_t row = placement_.y.frame.first + std::size_t{frame_row};
    std::uint16_t* levels = grey_->levels.data();
    const std::size_t row_start = turned_ ? IMAGE_WIDTH - 1 - row : IMAGE_WIDTH * row;
    const std::size_t step = turned_ ? IMAGE_WIDTH : 1;
    for (std::uint32_t k = span.first; k < span.first + span.count; ++k) {
        levels[row_start + step * k] = static_cast<std::uint16_t>(256 * total[k] / denominator_);
    }
}

// The next picture row of the span, scaled into rows_[0]: its share goes to the
// frame row being made, and where it straddles two frame rows, the rest to
// the next.
void RowResampler::take_shrinking()
{
    const std::uint32_t n = placement_.y.picture.count;
    const std::uint32_t m = placement_.y.frame.count;
    const RowSums& sums = rows_[0];
    const std::uint32_t end = start_ + m;
    if (end < boundary_) {
        add(total_, m, sums);
    } else {
        add(total_, boundary_ - start_, sums);
        write_row(frame_row_++, total_);
        total_ = {};
        add(total_, end - boundary_, sums);
        boundary_ += n;
    }
    start_ = end;
}

// Picture row r of the span, scaled into rows_[current_], the row before it
// in the other: every frame row whose centre falls before row r + 1 now has
// both its rows (frame rows move down the picture rows in order).
void RowResampler::take_enlarging(std::uint32_t r)
{
    const std::uint32_t n = placement_.y.picture.count;
    const std::uint32_t m = placement_.y.frame.count;
    const RowSums& current = rows_[current_];
    const RowSums& previous = rows_[current_ ^ 1U];
    for (; frame_row_ < m; ++frame_row_) {
        const Tap tap = enlarging_tap(frame_row_, n, m);
        if (tap.index + (tap.next_weight != 0 ? 1 : 0) > r) {
            break;
        }
        RowSums total{};
        if (tap.next_weight != 0) {
            add(total, 2 * m - tap.next_weight, previous);
            add(total, tap.next_weight, current);
        } else {
            add(total, 2 * std::uint64_t{m}, current);
        }
        write_row(frame_row_, total);
    }
}

PrepareStatus resample_picture(const RgbaPicture& picture, const PrepareOptions& options, GreyPicture& grey)
{
    if (picture.pixels == nullptr) {
        return PrepareStatus::empty_picture;
    }
    RowResampler resampler;
    const PrepareStatus status = resampler.start(picture.width, picture.height, options, grey);
    if (status != PrepareStatus::ok) {
        return status;
    }
    const std::size_t stride = 4 * std::size_t{picture.width};
    for (std::uint32_t y = 0; y < picture.height && !resampler.finished(); ++y) {
        if (resampler.wants_row()) {
            resampler.take_row(picture.pixels + stride * y);
        } else {
            resampler.skip_row();
        }
    }
    return PrepareStatus::ok;
}

}  // namespace pixfold

// NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)

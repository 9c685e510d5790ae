// Picture preparation: both stages on a photo-sized picture, the second stage
// alone (what a slider move redoes), and as the floor, one read of the
// picture's bytes, the least any preparation must cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pixfold/prepare.hpp"

using namespace pixfold;

namespace {

// The view points into rgba's heap buffer. Moving a Picture keeps that buffer, but a copy's view
// would still point at the original's bytes.
struct Picture {
    std::vector<std::uint8_t> rgba;
    RgbaPicture view;
};

// A smooth gradient with noise over it, opaque, as a photo.
Picture photo(std::uint32_t width, std::uint32_t height)
{
    // The fixed seed gives each run the same noise, so timings can be compared between runs.
    std::mt19937 generator(1);
    std::uniform_int_distribution<std::uint32_t> noise(0, 31);
    Picture picture{std::vector<std::uint8_t>(4 * std::size_t{width} * height), {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = &picture.rgba[4 * (std::size_t{y} * width + x)];
            // The gradient stays below 224 and the noise adds at most 31, so the sum never wraps a
            // byte: at x = 1919 of 1920 it is 223 + 31 = 254 at most.
            pixel[0] = static_cast<std::uint8_t>(x * 224 / width + noise(generator));
            pixel[1] = static_cast<std::uint8_t>(y * 224 / height + noise(generator));
            pixel[2] = static_cast<std::uint8_t>(noise(generator) * 8);
            pixel[3] = 255;
        }
    }
    // Taken once the vector has its final size, since a later reallocation would leave the view
    // dangling.
    picture.view = {picture.rgba.data(), width, height};
    return picture;
}

void BM_prepare_picture(benchmark::State& state)
{
    const Picture picture =
        photo(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
    PrepareOptions options;
    options.tone.dithering = Dithering::floyd_steinberg;
    // Built outside the loop, so constructing it is not timed.
    LitPicture lit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(prepare_picture(picture.view, options, lit));
        // Makes the compiler treat the pixels written to lit as observed, so the writes cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Items are source pixels, 2,073,600 an iteration at 1920 x 1080, which makes rates comparable
    // across sizes and with the read floor.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_prepare_picture)->Args({1920, 1080})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void BM_read_floor(benchmark::State& state)
{
    const Picture picture =
        photo(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
    for (auto _ : state) {
        // May wrap at 4000 x 3000, which does no harm: unsigned overflow is defined, and the sum
        // exists only to force each byte to be read.
        std::uint32_t sum = 0;
        for (const std::uint8_t byte : picture.rgba) {
            sum += byte;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_read_floor)->Args({1920, 1080})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void BM_light_picture(benchmark::State& state)
{
    GreyPicture grey;
    const Picture picture = photo(1920, 1080);
    // Resampled once before timing starts, so the loop measures the second stage alone.
    resample_picture(picture.view, {}, grey);
    const auto dithering = static_cast<Dithering>(state.range(0));
    for (auto _ : state) {
        LitPicture lit = light_picture(grey, {128, dithering, false, false});
        benchmark::DoNotOptimize(lit);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_light_picture)
    ->ArgName("dithering")
    ->Arg(static_cast<int>(Dithering::none))
    ->Arg(static_cast<int>(Dithering::floyd_steinberg))
    ->Arg(static_cast<int>(Dithering::atkinson))
    ->Arg(static_cast<int>(Dithering::bayer))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

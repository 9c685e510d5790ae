// Nanoseconds per frame of each conversion alone, without process start or
// file work.
#include <benchmark/benchmark.h>

#include <random>

#include "pixfold/convert.hpp"

using namespace pixfold;

namespace {

// Fills any byte array type with pseudo-random values, so both benchmarks can share it.
template <typename Buffer>
Buffer random_buffer()
{
    // A fixed seed gives each run the same input, which keeps timings comparable.
    std::mt19937 generator(1);
    // The distribution works on int because the standard does not allow character types here.
    std::uniform_int_distribution<int> byte(0, 255);
    Buffer buffer{};
    for (auto& b : buffer) {
        b = static_cast<unsigned char>(byte(generator));
    }
    return buffer;
}

void BM_convert_to_pages(benchmark::State& state)
{
    const auto source_block = random_buffer<SourceBlock>();
    DisplayImage display_image{};
    for (auto _ : state) {
        convert_to_pages(source_block, display_image);
        // These two calls make the compiler treat the result as used and memory as changed, so it
        // cannot drop the conversion or move it out of the loop.
        benchmark::DoNotOptimize(display_image.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_convert_to_pages);

void BM_convert_to_bitmap(benchmark::State& state)
{
    const auto display_image = random_buffer<DisplayImage>();
    SourceBlock bitmap{};
    for (auto _ : state) {
        convert_to_bitmap(display_image, bitmap);
        benchmark::DoNotOptimize(bitmap.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_convert_to_bitmap);

}  // namespace

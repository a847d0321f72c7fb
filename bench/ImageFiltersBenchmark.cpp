// Gaussian blur at the sizes the program meets: a 5K screenshot blurred for the blur brush and a
// full-size shadow mask. Each case runs with 8 and with 2 threads.

#include <QImage>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include "QuilloryCore/Image/ImageFilters.h"

namespace {

// Each byte is computed from the pixel's position, so every run blurs the same picture.
QImage screenshot()
{
    QImage image(5120, 2880, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            // The cast keeps the low eight bits, so values wrap: at x = 40, y = 10 the sum 290 is
            // stored as 34.
            pixel[0] = uchar(x * 7 + y);
            pixel[1] = uchar(x ^ y);
            pixel[2] = uchar(y * 3);
            // Full alpha keeps any colour valid in the premultiplied format, where no channel may
            // exceed alpha.
            pixel[3] = 255;
        }
    }
    return image;
}

// A device's coverage: opaque inside a rounded-off rectangle, transparent around it.
FloatMask deviceMask()
{
    FloatMask mask(5716, 3476);
    // The 200-pixel margin on each side leaves a filled area of 5316 × 3076.
    for (int y = 200; y < mask.height() - 200; ++y) {
        for (int x = 200; x < mask.width() - 200; ++x)
            mask.row(y)[x] = 0.364f;
    }
    return mask;
}

void useThreads(const benchmark::State& state)
{
    // The limit belongs to the process-wide pool and outlasts a benchmark, so each one sets its
    // own before timing.
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
}

void blurScreenshot(benchmark::State& state, double sigma)
{
    useThreads(state);
    // Built outside the loop, so only the blur is timed, on the same unblurred input each
    // iteration.
    const QImage image = screenshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFilters::gaussianBlur(image, sigma, ImageFilters::Edges::Clamp));
}

void blurShadowMask(benchmark::State& state)
{
    useThreads(state);
    const FloatMask mask = deviceMask();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFilters::gaussianBlur(mask, 98.7, ImageFilters::Edges::Spread));
}

} // namespace

// Each Arg registers a separate run. Real time is used because the main thread's CPU time would
// leave out work done on pool threads.
BENCHMARK_CAPTURE(blurScreenshot, sigma2, 2.0)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(blurScreenshot, sigma4, 4.0)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(blurScreenshot, sigma8, 8.0)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(blurScreenshot, sigma20, 20.0)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(blurScreenshot, sigma60, 60.0)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blurShadowMask)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

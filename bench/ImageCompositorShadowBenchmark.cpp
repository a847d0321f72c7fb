// The shadow of a 5K screenshot's device: at full size (u = 3, sigmas up to 98.7 pixels) and for a
// 1600-pixel preview, with 8 and with 2 threads.

#include <QImage>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include "QuilloryCore/Render/ImageCompositorShadow.h"

namespace {

void shadow(benchmark::State& state, double scale)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    QImage device(int(5120 * scale), int(2880 * scale), QImage::Format_RGBA8888_Premultiplied);
    device.fill(Qt::white);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCompositor::shadowImage(device, 0.5, 3, scale));
}

} // namespace

BENCHMARK_CAPTURE(shadow, fullSize, 1.0)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(shadow, preview1600, 0.3125)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

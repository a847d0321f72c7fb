// The encoders that a capture waits for, on a 5K screenshot-like image: flat interface colours,
// lines of text and one photographic region. Qt's default PNG writer runs beside the PNG encoder as
// the reference for the file size.
#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>

#include "ScreenshotLikeImage.h"
#include "Tarnel/Storage/FileService.h"

namespace {

QByteArray encodedByQt(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void EncodePNG(benchmark::State& state)
{
    const QImage& image = ScreenshotLikeImage::shared();
    qsizetype size = 0;
    for (auto _ : state)
        size = FileService::encodePNG(image).value_or(QByteArray()).size();
    state.counters["bytes"] = double(size);
    state.counters["sizeVsQt"] = double(size) / double(encodedByQt(image).size());
}
BENCHMARK(EncodePNG)->Unit(benchmark::kMillisecond)->UseRealTime();

void EncodePNGWithQtDefaultWriter(benchmark::State& state)
{
    const QImage& image = ScreenshotLikeImage::shared();
    qsizetype size = 0;
    for (auto _ : state)
        size = encodedByQt(image).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(EncodePNGWithQtDefaultWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

void MakeThumbnail(benchmark::State& state)
{
    const QImage& image = ScreenshotLikeImage::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileService::makeThumbnail(image, 480));
}
BENCHMARK(MakeThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

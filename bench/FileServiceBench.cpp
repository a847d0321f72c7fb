// The encoders that a capture waits for, on two 5K pictures: a screenshot-like one (flat interface
// colours, lines of text and one photographic region) and a photo-like desktop (PhotoLikeImage).
// The PNG encoder runs with both efforts: Fast for the file a capture waits for, Small for the
// re-encoding when the machine is idle. Qt's default PNG writer runs beside it as the reference
// for the file size ("sizeVsQt"). The CPU time is that of all threads, which a busy machine inflates
// far less than the wall time.
//
// Then the decoders, on the screenshot-like picture as Qt's writer and as the fast effort write it:
// Qt's PNG reader, and ImageFileReader, which takes both files through PngDecoder.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <benchmark/benchmark.h>

#include "PhotoLikeImage.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ImageFileReader.h"
#include "Tarnel/Storage/PngEncoder.h"

namespace {

// 0: the screenshot-like picture; 1: the photo-like one.
const QImage& picture(qint64 number)
{
    return number == 0 ? ScreenshotLikeImage::shared() : PhotoLikeImage::shared();
}

QByteArray encodedByQt(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

qsizetype sizeByQt(qint64 number)
{
    static qsizetype sizes[2] = {0, 0};
    if (sizes[number] == 0)
        sizes[number] = encodedByQt(picture(number)).size();
    return sizes[number];
}

void EncodePNG(benchmark::State& state)
{
    const QImage& image = picture(state.range(0));
    const auto effort = PngEncoder::Effort(state.range(1));
    qsizetype size = 0;
    for (auto _ : state)
        size = PngEncoder::encode(image, effort).value_or(QByteArray()).size();
    state.counters["bytes"] = double(size);
    state.counters["sizeVsQt"] = double(size) / double(sizeByQt(state.range(0)));
}
BENCHMARK(EncodePNG)
    ->ArgNames({"photo", "small"})
    ->ArgsProduct({{0, 1}, {int(PngEncoder::Effort::Fast), int(PngEncoder::Effort::Small)}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void EncodePNGWithQtDefaultWriter(benchmark::State& state)
{
    const QImage& image = picture(state.range(0));
    qsizetype size = 0;
    for (auto _ : state)
        size = encodedByQt(image).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(EncodePNGWithQtDefaultWriter)->ArgName("photo")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void MakeThumbnail(benchmark::State& state)
{
    const QImage& image = ScreenshotLikeImage::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(FileService::makeThumbnail(image, 480));
}
BENCHMARK(MakeThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0: the file of Qt's writer; 1: that of the fast effort.
const QByteArray& screenshotFile(qint64 writer)
{
    static const QByteArray files[2] = {encodedByQt(ScreenshotLikeImage::shared()),
                                        PngEncoder::encode(ScreenshotLikeImage::shared()).value_or(QByteArray())};
    return files[writer];
}

QImage readByQt(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "png").read();
}

void DecodePNG(benchmark::State& state)
{
    const QByteArray& png = screenshotFile(state.range(0));
    const bool ours = state.range(1) != 0;
    for (auto _ : state) {
        const QImage image = ours ? ImageFileReader::decode(png).value_or(QImage()) : readByQt(png);
        if (image.isNull())
            state.SkipWithError("the picture did not decode");
    }
}
BENCHMARK(DecodePNG)
    ->ArgNames({"fastFile", "ours"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

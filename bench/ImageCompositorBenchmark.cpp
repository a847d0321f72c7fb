// Renders of a 5K screenshot-like image (5120 × 2880) with padding 0.1 and shadow 0.5 on the first
// gradient, for three frames, and under every template: at full size and as a 1600-pixel preview,
// with 8 threads.

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "ScreenshotLikeImage.h"

#include <QImage>
#include <QThreadPool>
#include <benchmark/benchmark.h>

namespace {

// In the renderer's drawing format, converted once as a caller keeping the shot would.
const QImage& shot()
{
    static const QImage image =
        ScreenshotLikeImage::shared().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

BeautifyOptions look(FrameStyle frame)
{
    BeautifyOptions options;
    options.background = BeautifyBackground::gradient(BeautifyPresets::gradients().front());
    options.frame = frame;
    options.padding = 0.1;
    options.shadow = 0.5;
    return options;
}

void render(benchmark::State& state, const BeautifyOptions& options, std::optional<double> maxPixelSide)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    const QImage& image = shot();
    // The first render pays for fresh memory; the editor's renders reuse it.
    ImageCompositor::composite(image, {}, options, maxPixelSide);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCompositor::composite(image, {}, options, maxPixelSide));
}

void registerRenders(const std::string& base, const BeautifyOptions& options)
{
    benchmark::RegisterBenchmark((base + "/fullSize").c_str(), render, options, std::nullopt)
        ->Arg(8)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark((base + "/preview1600").c_str(), render, options, 1600.0)
        ->Arg(8)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

const bool registered = [] {
    registerRenders("none", look(FrameStyle::None));
    registerRenders("macLight", look(FrameStyle::MacLight));
    registerRenders("iphoneBlack", look(FrameStyle::IphoneBlack));
    for (const BeautifyPresets::Template& look : BeautifyPresets::templates())
        registerRenders("template/" + look.id().toStdString(), look.options());
    return true;
}();

} // namespace

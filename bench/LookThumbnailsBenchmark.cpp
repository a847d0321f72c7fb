// The inspector's look thumbnails of a 5K screenshot-like image (5120 × 2880), built on the GUI
// thread in steps as the panel builds them: the longest step, the 5K → 420 downscale and the
// longest render of each run, and the whole run, idle and while another thread renders a 5K look
// (as the editing session does in the background). Each step must stay well inside a frame.

#include "BenchStatistics.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/Beautify/BeautifySwatches.h"
#include "Tarnel/Beautify/LookThumbnails.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

constexpr int runs = 7;

double millisecondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Renders a full-size look of the shot over and over until stopped, as a background preview render
// or save would.
class BackgroundRenders
{
public:
    BackgroundRenders()
        : m_thread([this] {
              BeautifyOptions look = BeautifyPresets::starter();
              while (!m_stop)
                  benchmark::DoNotOptimize(
                      ImageCompositor::composite(ScreenshotLikeImage::shared(), {}, look));
          })
    {}
    ~BackgroundRenders()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};

void thumbnailRun(benchmark::State& state, bool busy)
{
    const QImage& shot = ScreenshotLikeImage::shared();
    std::unique_ptr<BackgroundRenders> background = busy ? std::make_unique<BackgroundRenders>() : nullptr;
    double firstStep = 0, longestLaterStep = 0, longestRender = 0, downscale = 0;
    for (auto _ : state) {
        QElapsedTimer downscaleTimer;
        downscaleTimer.start();
        benchmark::DoNotOptimize(BeautifySwatches::downscaled(shot, 420));
        downscale = millisecondsSince(downscaleTimer);

        LookThumbnails thumbnails;
        bool published = false;
        QObject::connect(&thumbnails, &LookThumbnails::changed, [&] { published = true; });
        const LookRenderer render = compositorRenderer();
        thumbnails.build(shot, [&](const QImage& image, const QSizeF& size, const BeautifyOptions& look,
                                   double maxPixelSide, bool frontEffects) {
            QElapsedTimer timer;
            timer.start();
            QImage result = render(image, size, look, maxPixelSide, frontEffects);
            longestRender = std::max(longestRender, millisecondsSince(timer));
            return result;
        });
        QElapsedTimer run;
        run.start();
        // The posted events set `published`.
        bool first = true;
        while (!published) {
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::sendPostedEvents();
            double& longest = first ? firstStep : longestLaterStep;
            longest = std::max(longest, millisecondsSince(timer));
            first = false;
        }
        state.SetIterationTime(double(run.nsecsElapsed()) / 1e9);
    }
    // The first step shrinks the shot and renders two thumbnails; every later one renders one.
    state.counters["firstStepMs"] = firstStep;
    state.counters["longestLaterStepMs"] = longestLaterStep;
    state.counters["downscaleMs"] = downscale;
    state.counters["longestRenderMs"] = longestRender;
}

const bool registered = [] {
    for (const bool busy : {false, true}) {
        benchmark::RegisterBenchmark(busy ? "lookThumbnails5K/whileRendering5K" : "lookThumbnails5K/idle",
                                     thumbnailRun, busy)
            ->Iterations(1)
            ->Repetitions(runs)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("max", maximum)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

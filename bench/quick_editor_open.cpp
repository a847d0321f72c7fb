// Opening the quick editor, at 1920 × 1080 and 5120 × 2880, each on an Xvfb of its own with openbox
// and a screenshot-like picture over the whole screen: from `open()` of a screenshot of the screen's
// size to the end of the window's first paint (its 0.2 s fade-in follows and is not counted).
//
// Opened as from a fresh capture's card, with the capture still in memory, and with the file read
// again ("/readingTheFile").
//
// Every opening makes a new window; `firstOpenMs` is the first of each run, the first of the process
// in the first run, before any buffer could be reused.
//
// Meanwhile a 1 ms timer ticks on the GUI thread; a gap between two ticks is a stall. Reported: the
// longest stall, and its two parts: the turn that shows the window and the longest of the other
// turns (the first paint, and the making of the session and its window, among them). The read, grab
// and blur run on workers; `loadMs` is what reading the screenshot takes alone, measured just
// before. The grabber is prepared first, as the application does at start, so that a grab fills a
// reserved image instead of a fresh one.

#include "BenchDisplay.h"
#include "PictureWindow.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/QuickEdit/QuickEditorController.h"
#include "Tarnel/QuickEdit/QuickEditorWindow.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace {

constexpr int openTimeoutMs = 30000;

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

void processEventsFor(int milliseconds)
{
    for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Notes when a paint of the quick editor's window ends: the event filter sees the paint event
// before it is handled, and the next tick comes after it.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QuickEditorWindow*>(watched))
            painted = true;
        return false;
    }
};

struct Opening
{
    qint64 total = 0;
    qint64 longestGap = 0;
    // The gap in which the window was shown.
    qint64 presentGap = 0;
    qint64 longestOtherGap = 0;
};

std::optional<Opening> open(Screenshot& screenshot, const QImage& picture)
{
    QuickEditorController& controller = QuickEditorController::shared();
    PaintWatch paints;
    qApp->installEventFilter(&paints);
    Opening opening;
    QElapsedTimer clock;
    qint64 previousTick = 0;
    bool done = false;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - previousTick;
        previousTick = now;
        if (controller.windowCount() == 1 && opening.presentGap == 0)
            opening.presentGap = gap;
        else
            opening.longestOtherGap = std::max(opening.longestOtherGap, gap);
        opening.longestGap = std::max(opening.longestGap, gap);
        if (paints.painted && !done) {
            opening.total = now;
            done = true;
        }
    });
    clock.start();
    ticks.start();
    controller.open(screenshot, picture);
    for (QDeadlineTimer deadline(openTimeoutMs); !done && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ticks.stop();
    qApp->removeEventFilter(&paints);
    if (QuickEditorWindow* window = controller.window(screenshot.id()))
        window->closeForced();
    processEventsFor(300);
    return done ? std::optional(opening) : std::nullopt;
}

// The session's load alone: made and released outside the measured opening.
qint64 loadTime(Screenshot& screenshot)
{
    QElapsedTimer clock;
    clock.start();
    const EditorSession session(screenshot);
    return clock.nsecsElapsed();
}

void openQuickEditor(benchmark::State& state, Screenshot* screenshot, const QImage& picture)
{
    std::vector<double> stalls, loads, windowTurns, others, totals;
    for (auto _ : state) {
        state.PauseTiming();
        const double load = ms(loadTime(*screenshot));
        state.ResumeTiming();
        const std::optional<Opening> opening = open(*screenshot, picture);
        if (!opening) {
            state.SkipWithError("no window was shown");
            return;
        }
        state.SetIterationTime(double(opening->total) / 1e9);
        totals.push_back(ms(opening->total));
        loads.push_back(load);
        stalls.push_back(ms(opening->longestGap));
        windowTurns.push_back(ms(opening->presentGap));
        others.push_back(ms(opening->longestOtherGap));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    // Each opening makes a new window, but large buffers freed by one are reused by the next: the
    // first opening of the process (of the first benchmark run) finds none.
    state.counters["firstOpenMs"] = totals.empty() ? 0.0 : totals.front();
    state.counters["longestStallMs"] = median(stalls);
    state.counters["loadMs"] = median(loads);
    state.counters["windowTurnMs"] = median(windowTurns);
    state.counters["otherTurnMs"] = median(others);
}

int runOn(const QSize& size)
{
    QScreen& screen = *QGuiApplication::primaryScreen();
    QCursor::setPos(screen.geometry().center());
    // As the application does at start.
    CaptureService::shared().prepare();
    const QImage picture = ScreenshotLikeImage::make().scaled(screen.geometry().size() * screen.devicePixelRatio());
    Screenshot* screenshot = LibraryService::add(picture);
    // From a fresh capture's card, with the capture still in memory, and with the file read again.
    for (const auto& [name, given] : {std::pair{"", picture}, std::pair{"/readingTheFile", QImage()}}) {
        benchmark::RegisterBenchmark("OpenToShownWindow/" + BenchDisplay::sizeName(size) + name, openQuickEditor,
                                     screenshot, given)
            ->Iterations(7)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int result = runOnEachSizeOverThePicture(
        argv, [](const QByteArray&, const QSize& size, PictureWindow&) { return runOn(size); });
    benchmark::Shutdown();
    return result;
}

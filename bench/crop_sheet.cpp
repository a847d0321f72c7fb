// The crop sheet over a 5120 × 2880 screenshot with 100 pen strokes, in an 820 × 620 sheet on the
// offscreen platform, with the event loop running.
//
// A turn: from the click's action to the preview of the new orientation on the canvas, and the
// longest stall of the GUI thread meanwhile, seen as the longest gap between the ticks of a 1 ms
// timer (the render itself runs on a worker). Then a drag of the crop box's corner, 120 steps at
// 60 Hz: the time of each step's move and repaint (median and longest), and the renders started
// during the drag (none are due: the preview is never cropped).
//
// Timings depend on the machine's load: they are wall-clock times.

#include "BenchHome.h"
#include "QuilloryCore/Annotation/PenLayer.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/Editor/CropCanvas.h"
#include "Tarnel/Editor/CropSheet.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

constexpr int strokes = 100;
constexpr int dragSteps = 120;
constexpr int frameMs = 16;

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

PenLayer stroke(int index)
{
    QList<QPointF> points;
    for (int i = 0; i < 60; ++i)
        points.push_back(QPointF(200 + 75 * i, 100 + 27 * index + 10 * (i % 3)));
    return PenLayer(RGBA{1, 0, 0, 1}, 6, std::move(points));
}

// A widget application in a temporary home with an empty library, started once. It is never
// destroyed: at exit its clean-up of the widgets' state would run after Qt's own globals have gone.
void ensureApplication()
{
    static const BenchHome home;
    home.use();
    static int argc = 1;
    static char name[] = "crop_sheet";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QApplication* application = new QApplication(argc, argv);
    Q_UNUSED(application);
}

Screenshot& screenshot5K()
{
    static Screenshot& screenshot = *LibraryService::add(ScreenshotLikeImage::make());
    return screenshot;
}

void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Counts the renders the sheet starts: each makes a watcher, the only object the sheet adds after
// it has opened. (The child is not yet a watcher when it is announced, so any child counts.)
class RenderCounter : public QObject
{
public:
    int started = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            ++started;
        return false;
    }
};

struct Fixture
{
    Fixture() : session(screenshot5K())
    {
        EditorSession::Layers layers;
        for (int i = 0; i < strokes; ++i)
            layers.push_back(stroke(i));
        session.setLayers(layers);
        window.resize(1000, 800);
        window.show();
        sheet = new CropSheet(session, &window);
        sheet->installEventFilter(&renders);
        sheet->open();
        canvas = sheet->findChild<CropCanvas*>();
        waitForPreview();
    }

    void waitForPreview()
    {
        runUntil([&] { return !canvas->preview().isNull(); });
    }

    EditorSession session;
    QWidget window;
    CropSheet* sheet;
    CropCanvas* canvas;
    RenderCounter renders;
};

// The longest gap between two ticks of a 1 ms timer while `until` is false.
qint64 longestStall(const std::function<void()>& start, const std::function<bool()>& until)
{
    QElapsedTimer clock;
    clock.start();
    qint64 previous = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - previous);
        previous = now;
    });
    ticks.start();
    start();
    const qint64 afterStart = clock.nsecsElapsed();
    longest = std::max(longest, afterStart - previous);
    previous = afterStart;
    runUntil(until);
    return std::max(longest, clock.nsecsElapsed() - previous);
}

void TurnToShownPreview(benchmark::State& state)
{
    ensureApplication();
    Fixture fixture;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const qint64 stall = longestStall([&] { fixture.sheet->rotate(true); },
                                          [&] { return !fixture.canvas->preview().isNull(); });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["longestStallMs"] = ms(stall);
    }
}
BENCHMARK(TurnToShownPreview)->Iterations(1)->Repetitions(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void send(QWidget& widget, QEvent::Type type, const QPointF& at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void DragTheCorner(benchmark::State& state)
{
    ensureApplication();
    Fixture fixture;
    CropCanvas& canvas = *fixture.canvas;
    for (auto _ : state) {
        const QPointF corner = canvas.fittedRect().bottomRight();
        const int rendersBefore = fixture.renders.started;
        std::vector<qint64> steps;
        send(canvas, QEvent::MouseButtonPress, corner);
        QTimer frames;
        frames.setTimerType(Qt::PreciseTimer);
        frames.setInterval(frameMs);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            const int step = int(steps.size());
            QElapsedTimer clock;
            clock.start();
            send(canvas, QEvent::MouseMove,
                 corner - QPointF(2, 1.5) * (step < dragSteps / 2 ? step : dragSteps - step));
            canvas.repaint();
            steps.push_back(clock.nsecsElapsed());
            if (int(steps.size()) == dragSteps)
                frames.stop();
        });
        frames.start();
        runUntil([&] { return int(steps.size()) == dragSteps; });
        send(canvas, QEvent::MouseButtonRelease, corner);

        std::sort(steps.begin(), steps.end());
        state.counters["medianStepMs"] = ms(steps[steps.size() / 2]);
        state.counters["longestStepMs"] = ms(steps.back());
        state.counters["rendersStarted"] = fixture.renders.started - rendersBefore;
    }
}
BENCHMARK(DragTheCorner)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

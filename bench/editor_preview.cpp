// The editing session's live preview of a 5120 × 2880 screenshot, with the event loop running.
//
// A slider drag on the Beautify tab: 120 looks of the starter template, the padding changing a little
// each time, assigned by a 16 ms timer. Reported: the renders started, the longest assignment and the
// longest gap between two ticks (what the GUI thread spent elsewhere, renders' hand-offs included),
// and the delay from the last assignment to the preview of that last look. The same drag again while
// the library's background saves render the 5K screenshot one after another, and one preview render
// alone as the yardstick of that delay (the goal: two renders and a frame).
//
// On the Annotate tab, once the backdrop is there: 1,000 layer arrays, one pen stroke more each
// time, as the canvas assigns finished gestures. Reported: the renders started (none are due) and
// the longest and mean assignment.
//
// Timings depend on the machine's load: the drag's figures are wall-clock times.

#include "EditorBench.h"
#include "QuilloryCore/Annotation/PenLayer.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/Editor/EditorSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

constexpr int lookAssignments = 120;
constexpr int tickMs = 16;
constexpr int layerAssignments = 1000;
constexpr double previewMaxPixelSide = 1600;

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

Screenshot& screenshot5K()
{
    static Screenshot& screenshot = [&]() -> Screenshot& {
        EditorBench::ensureApplication();
        return EditorBench::addScreenshot(ScreenshotLikeImage::make());
    }();
    return screenshot;
}

BeautifyOptions dragged(int step)
{
    BeautifyOptions look = BeautifyPresets::starter();
    look.padding = 0.04 + 0.0005 * step;
    return look;
}

void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QImage previewOf(const EditorSession& session, const BeautifyOptions& look)
{
    return ImageCompositor::composite(*session.baseBitmap(), session.baseImage()->deviceIndependentSize(),
                                      session.layers(), look, previewMaxPixelSide, true);
}

// A session on the Beautify tab with the preview of the first look of the drag in place.
void showPreview(EditorSession& session)
{
    session.setBeautify(dragged(0));
    session.setTab(EditorSession::InspectorTab::Beautify);
    const QImage expected = previewOf(session, dragged(0));
    runUntil([&] { return session.preview() && *session.preview() == expected; });
}

struct Drag
{
    int rendersStarted = 0;
    qint64 longestAssignment = 0;
    qint64 longestGap = 0;
    qint64 delay = 0;
};

Drag dragTheSlider(EditorSession& session)
{
    const QImage last = previewOf(session, dragged(lookAssignments - 1));
    Drag drag;
    QElapsedTimer clock;
    clock.start();
    qint64 lastAssignedAt = -1;
    qint64 shownAt = -1;
    const QMetaObject::Connection previews = QObject::connect(&session, &EditorSession::previewChanged, [&] {
        const qint64 now = clock.nsecsElapsed();
        ++drag.rendersStarted;
        if (lastAssignedAt >= 0 && shownAt < 0 && *session.preview() == last)
            shownAt = now;
    });
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(tickMs);
    int step = 1;
    qint64 previousTick = -1;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (previousTick >= 0)
            drag.longestGap = std::max(drag.longestGap, now - previousTick);
        previousTick = now;
        QElapsedTimer assignment;
        assignment.start();
        session.setBeautify(dragged(step));
        drag.longestAssignment = std::max(drag.longestAssignment, assignment.nsecsElapsed());
        if (++step == lookAssignments) {
            ticks.stop();
            lastAssignedAt = clock.nsecsElapsed();
        }
    });
    ticks.start();
    runUntil([&] { return shownAt >= 0; });
    QObject::disconnect(previews);
    drag.delay = shownAt - lastAssignedAt;
    return drag;
}

void report(benchmark::State& state, const Drag& drag)
{
    state.counters["rendersStarted"] = drag.rendersStarted;
    state.counters["longestAssignmentMs"] = ms(drag.longestAssignment);
    state.counters["longestTickGapMs"] = ms(drag.longestGap);
    state.counters["delayToLastLookMs"] = ms(drag.delay);
}

void OnePreviewRender(benchmark::State& state)
{
    EditorSession session(screenshot5K());
    for (auto _ : state)
        benchmark::DoNotOptimize(previewOf(session, dragged(0)));
}
BENCHMARK(OnePreviewRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void SliderDragOnTheBeautifyTab(benchmark::State& state)
{
    EditorSession session(screenshot5K());
    showPreview(session);
    for (auto _ : state)
        report(state, dragTheSlider(session));
}
BENCHMARK(SliderDragOnTheBeautifyTab)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Starts a 5K background save whenever the last one has ended, for as long as `keepSaving`.
class SavesOneAfterAnother
{
public:
    SavesOneAfterAnother(Screenshot& screenshot, const QImage& base) : m_screenshot(screenshot), m_base(base)
    {
        start();
    }

    ~SavesOneAfterAnother()
    {
        m_keepSaving = false;
        runUntil([this] { return !m_running; });
    }

    int ended() const { return m_ended; }

private:
    void start()
    {
        m_running = true;
        LibraryService::saveEditsInBackground(m_screenshot, m_base, m_base.deviceIndependentSize(), {},
                                              BeautifyPresets::starter(),
                                              [this](const LibraryService::SaveOutcome&) {
                                                  ++m_ended;
                                                  m_running = false;
                                                  if (m_keepSaving)
                                                      start();
                                              });
    }

    Screenshot& m_screenshot;
    QImage m_base;
    bool m_keepSaving = true;
    bool m_running = false;
    int m_ended = 0;
};

void SliderDragWhileBackgroundSavesRender(benchmark::State& state)
{
    EditorSession session(screenshot5K());
    showPreview(session);
    for (auto _ : state) {
        const SavesOneAfterAnother saves(screenshot5K(), *session.baseBitmap());
        report(state, dragTheSlider(session));
        state.counters["savesEnded"] = saves.ended();
    }
}
BENCHMARK(SliderDragWhileBackgroundSavesRender)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

PenLayer stroke(int index)
{
    decltype(PenLayer::points) points;
    for (int i = 0; i < 50; ++i)
        points.push_back(QPointF(100 + 8 * i, 100 + 2 * index));
    return PenLayer(RGBA{1, 0, 0, 1}, 4, std::move(points));
}

void LayerAssignmentsOnTheAnnotateTab(benchmark::State& state)
{
    EditorSession session(screenshot5K());
    session.setBeautify(dragged(0));
    runUntil([&] { return session.backdrop().has_value(); });
    for (auto _ : state) {
        int renders = 0;
        const auto count = [&] { ++renders; };
        const QMetaObject::Connection backdrops =
            QObject::connect(&session, &EditorSession::backdropChanged, count);
        const QMetaObject::Connection previews =
            QObject::connect(&session, &EditorSession::previewChanged, count);
        EditorSession::Layers layers;
        qint64 longest = 0;
        qint64 total = 0;
        for (int i = 0; i < layerAssignments; ++i) {
            layers.push_back(stroke(i));
            QElapsedTimer assignment;
            assignment.start();
            session.setLayers(layers);
            const qint64 took = assignment.nsecsElapsed();
            longest = std::max(longest, took);
            total += took;
            QCoreApplication::processEvents();
        }
        QObject::disconnect(backdrops);
        QObject::disconnect(previews);
        state.counters["rendersStarted"] = renders;
        state.counters["longestAssignmentMs"] = ms(longest);
        state.counters["meanAssignmentMs"] = ms(total) / layerAssignments;
    }
}
BENCHMARK(LayerAssignmentsOnTheAnnotateTab)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Repaints of the annotation canvas while a stroke is drawn: a 2560 × 1440 canvas (ratio 1) over a
// 5120 × 2880 screenshot holding 30 committed marks (pen strokes, arrows, rectangles, five texts, two
// highlights, one text mark), two blur strokes and one pixelate region.
//
// Reported, each in milliseconds:
// - FirstPaint: the first paint of a new canvas, which scales the shot and draws the committed
//   layers (the blurred and pixelated copies of the shot are made there once per process).
// - LiveStroke/<tool>: a stroke of 200 points, the canvas repainted after each point, the median and
//   the slowest repaint; the canvas's cache rebuilds and the core's blurs and pixelations during the
//   stroke, which should all be 0. One stroke of the tool runs first, unmeasured.
// - ReleaseToSession: the GUI-thread time of the release that hands a 200-point pen stroke to a real
//   editing session through the bridge (a new undo step, an autosave scheduled).
//
// Paints go through QWidget::render into one reused image, as a window's backing store would be.
// Wall-clock timings depend on the machine's load; the process's CPU time per repaint (Qt blends
// large images on its pool threads too) is reported beside them.

#include "BenchApplication.h"
#include "BenchHome.h"
#include "BenchStatistics.h"
#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Render/RegionRenderer.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/Editor/AnnotationCanvas.h"
#include "Tarnel/Editor/AnnotationCanvasView.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

constexpr QSize canvasSize(2560, 1440);
constexpr int strokePoints = 200;

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

void ensureApplication()
{
    static const BenchHome home;
    home.use();
    BenchApplication::ensure<QApplication>();
}

const QImage& shot()
{
    static const QImage image = [] {
        ensureApplication();
        return *Platform::imageForDrawing(ScreenshotLikeImage::make());
    }();
    return image;
}

QList<QPointF> wave(QPointF from, double length, int points)
{
    QList<QPointF> line;
    for (int i = 0; i < points; ++i)
        line.push_back(from + QPointF(length * i / points, 40 * std::sin(i * 0.3)));
    return line;
}

AnnotationCanvas::Layers marks()
{
    const RGBA red{1, 0, 0, 1};
    const RGBA blue{0, 0.3, 0.9, 1};
    AnnotationCanvas::Layers layers;
    layers.push_back(BlurLayer(wave({400, 2300}, 1500, 60), 48));
    layers.push_back(BlurLayer(wave({2600, 2500}, 1200, 60), 48));
    layers.push_back(RegionLayer(RegionEffect::Pixelate, {QRectF(3800, 400, 900, 500)}));
    for (int i = 0; i < 11; ++i)
        layers.push_back(PenLayer(red, 8, wave(QPointF(200 + 400 * (i % 6), 300 + 300 * (i / 6)), 350, 80)));
    for (int i = 0; i < 6; ++i)
        layers.push_back(ArrowLayer(blue, 8, QPointF(1200 + 300 * i, 1800), QPointF(1400 + 300 * i, 1500)));
    for (int i = 0; i < 5; ++i)
        layers.push_back(RectangleLayer(red, 6, QRectF(1000 + 500 * i, 1200, 400, 200), false));
    for (int i = 0; i < 5; ++i)
        layers.push_back(
            TextLayer(QStringLiteral("Look here %1").arg(i), blue, 64, QPointF(800 + 800 * i, 2000)));
    layers.push_back(HighlightLayer(RGBA{1, 0.9, 0, 1}, wave({1000, 250}, 1600, 40), 40));
    layers.push_back(HighlightLayer(RGBA{1, 0.9, 0, 1}, wave({1000, 650}, 1600, 40), 40));
    layers.push_back(TextMarkLayer(TextMarkStyle::Underline, red, {QRectF(1000, 170, 1200, 30)}));
    return layers;
}

void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

QPointF strokePoint(int i)
{
    return {200 + 10.0 * i, 700 + 200 * std::sin(i * 0.05)};
}

qint64 processCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct Repaint
{
    double wall;
    double cpu;
};

struct Painted
{
    explicit Painted(AnnotationCanvas& canvas)
        : canvas(canvas), target(canvas.size(), QImage::Format_ARGB32_Premultiplied)
    {}

    Repaint paint()
    {
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = processCpuNanoseconds();
        canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        return {double(clock.nsecsElapsed()), double(processCpuNanoseconds() - cpu)};
    }

    AnnotationCanvas& canvas;
    QImage target;
};

// Text-aware tools warm the recognised words: here they come at once and empty, so that no
// recognition of the 5K shot competes with the repaints.
TextRecognizer& noRecognition()
{
    static TextRecognizer recognizer([](const QImage&, const QSizeF&) { return TextRecognizer::Words(); });
    return recognizer;
}

std::unique_ptr<AnnotationCanvas> markedCanvas()
{
    ensureApplication();
    auto canvas = std::make_unique<AnnotationCanvas>(noRecognition());
    canvas->resize(canvasSize);
    canvas->setBaseImage(shot());
    canvas->setLayers(marks());
    canvas->setLineWidth(4);
    return canvas;
}

void FirstPaint(benchmark::State& state)
{
    shot();
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<AnnotationCanvas> canvas = markedCanvas();
        Painted painted(*canvas);
        state.ResumeTiming();
        painted.paint();
    }
}
BENCHMARK(FirstPaint)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Repaints after each point of one stroke; the durations in nanoseconds.
std::vector<Repaint> drawStroke(Painted& painted)
{
    std::vector<Repaint> repaints;
    send(painted.canvas, QEvent::MouseButtonPress, strokePoint(0), Qt::LeftButton);
    repaints.push_back(painted.paint());
    for (int i = 1; i < strokePoints; ++i) {
        send(painted.canvas, QEvent::MouseMove, strokePoint(i), Qt::LeftButton);
        repaints.push_back(painted.paint());
    }
    send(painted.canvas, QEvent::MouseButtonRelease, strokePoint(strokePoints - 1), Qt::NoButton);
    return repaints;
}

void LiveStroke(benchmark::State& state)
{
    const auto tool = AnnotationTool(state.range(0));
    const std::unique_ptr<AnnotationCanvas> canvas = markedCanvas();
    canvas->setCurrentTool(tool);
    // Proposals are not adopted: every stroke repaints over the same committed marks.
    Painted painted(*canvas);
    painted.paint();
    drawStroke(painted);
    for (auto _ : state) {
        const int rebuilds = canvas->cacheRebuildsForTesting();
        const int blurs = BlurBrush::computationsForTesting();
        const int pixelations = RegionRenderer::pixelationsForTesting();
        const std::vector<Repaint> repaints = drawStroke(painted);
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Repaint& repaint : repaints) {
            wall.push_back(repaint.wall);
            cpu.push_back(repaint.cpu);
        }
        state.counters["rebuildsDuringStroke"] = canvas->cacheRebuildsForTesting() - rebuilds;
        state.counters["blursDuringStroke"] = BlurBrush::computationsForTesting() - blurs;
        state.counters["pixelationsDuringStroke"] = RegionRenderer::pixelationsForTesting() - pixelations;
        state.counters["medianRepaintMs"] = ms(qint64(median(wall)));
        state.counters["slowestRepaintMs"] = ms(qint64(maximum(wall)));
        state.counters["medianRepaintCpuMs"] = ms(qint64(median(cpu)));
        state.counters["slowestRepaintCpuMs"] = ms(qint64(maximum(cpu)));
    }
}
BENCHMARK(LiveStroke)
    ->ArgName("tool")
    ->Arg(int(AnnotationTool::Pen))
    ->Arg(int(AnnotationTool::Highlight))
    ->Arg(int(AnnotationTool::Blur))
    ->Arg(int(AnnotationTool::Pixel))
    ->Arg(int(AnnotationTool::Blend))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ReleaseToSession(benchmark::State& state)
{
    ensureApplication();
    EditorSession session(*LibraryService::add(shot()));
    session.setAutosaveEnabled(true);
    session.setLayers(marks());
    session.setTool(AnnotationTool::Pen);
    AnnotationCanvasView view(session, noRecognition());
    const std::unique_ptr<AnnotationCanvas> canvas(view.canvas());
    canvas->resize(canvasSize);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        send(*canvas, QEvent::MouseButtonPress, strokePoint(0), Qt::LeftButton);
        for (int i = 1; i < strokePoints; ++i)
            send(*canvas, QEvent::MouseMove, strokePoint(i), Qt::LeftButton);
        state.ResumeTiming();
        send(*canvas, QEvent::MouseButtonRelease, strokePoint(strokePoints - 1), Qt::NoButton);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(ReleaseToSession)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

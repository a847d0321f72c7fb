// How long the capture overlays take to follow one pointer move on a 5K screen (2560 × 1440 points
// at scale 2): the event and the repaint of what it changed, on the offscreen platform. A full
// repaint of the view is the reference the partial repaints are measured against.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "Tarnel/Capture/SelectionView.h"
#include "Tarnel/Capture/WindowPickerView.h"

namespace {

const QSize points(2560, 1440);

void ensureApplication()
{
    qputenv("QT_SCALE_FACTOR", "2");
    BenchApplication::ensure<QApplication>();
}

// A screen-like picture of the screen's pixel size.
QImage frozenScreen()
{
    QImage image(points * 2, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 120));
    painter.fillRect(image.rect(), gradient);
    for (int y = 0; y < image.height(); y += 97)
        painter.fillRect(QRect(200, y, 3000, 40), QColor(245, 245, 245));
    return image;
}

void send(QWidget& view, QEvent::Type type, const QPointF& position, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, position, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// A point moving to and fro along a line in steps of (3, 2) points.
QPointF toAndFro(int index, const QPointF& from)
{
    const int phase = index % 200;
    return from + QPointF(3, 2) * (phase < 100 ? phase : 200 - phase);
}

// One move per iteration, to position(iteration), each followed by its repaint.
void measureMoves(benchmark::State& state, QWidget& view, const std::function<QPointF(int)>& position,
                  Qt::MouseButtons buttons)
{
    int index = 0;
    for (auto _ : state) {
        send(view, QEvent::MouseMove, position(index++), buttons);
        QApplication::processEvents();
    }
}

// Shown and fully painted once, so that the moves measured repaint only what they change.
template <typename View, typename... Arguments> std::unique_ptr<View> shown(Arguments&&... arguments)
{
    ensureApplication();
    auto view = std::make_unique<View>(frozenScreen(), std::forward<Arguments>(arguments)...);
    view->resize(points);
    view->show();
    QApplication::processEvents();
    view->repaint();
    return view;
}

const std::vector<PickableWindow> twoWindows = {
    PickableWindow{1, QRectF(100, 100, 1200, 800), QStringLiteral("Editor — notes.txt"), QRect()},
    PickableWindow{2, QRectF(1000, 500, 1200, 800), QStringLiteral("Terminal"), QRect()},
};

void selectionHover(benchmark::State& state)
{
    const auto view = shown<SelectionView>(QPointF(100, 100));
    measureMoves(
        state, *view, [](int i) { return toAndFro(i, QPointF(600, 400)); }, Qt::NoButton);
}

void selectionDrag(benchmark::State& state)
{
    const auto view = shown<SelectionView>(QPointF(100, 100));
    send(*view, QEvent::MouseButtonPress, QPointF(300, 200), Qt::LeftButton);
    measureMoves(
        state, *view, [](int i) { return toAndFro(i, QPointF(1800, 1000)); }, Qt::LeftButton);
}

// Every move highlights the other window: both frames are repainted whole.
void pickerAcrossWindows(benchmark::State& state)
{
    const auto view = shown<WindowPickerView>(twoWindows);
    measureMoves(
        state, *view, [](int i) { return i % 2 ? QPointF(400, 300) : QPointF(1800, 1100); }, Qt::NoButton);
}

void pickerWithinOneWindow(benchmark::State& state)
{
    const auto view = shown<WindowPickerView>(twoWindows);
    measureMoves(
        state, *view, [](int i) { return toAndFro(i, QPointF(400, 300)); }, Qt::NoButton);
}

void fullRepaint(benchmark::State& state)
{
    const auto view = shown<SelectionView>(QPointF(100, 100));
    for (auto _ : state)
        view->repaint();
}

} // namespace

BENCHMARK(selectionHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(selectionDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(pickerAcrossWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(pickerWithinOneWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(fullRepaint)->Unit(benchmark::kMicrosecond);

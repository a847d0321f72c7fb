// What the editing session holds after 500 pen strokes of 200 points each, assigned one by one as
// the canvas assigns each finished gesture: every assignment is one undo step holding the whole layer
// array. Measured as the growth of the heap in use (glibc's mallinfo2) from before the first stroke
// to after the last, with the caller's own array gone; one deep copy of the final array is the
// reference. The time is that of the whole sequence.

#include "EditorBench.h"
#include "QuilloryCore/Annotation/PenLayer.h"
#include "Tarnel/Editor/EditorSession.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>

namespace {

constexpr int strokes = 500;
constexpr int pointsPerStroke = 200;

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

PenLayer stroke(int index)
{
    decltype(PenLayer::points) points;
    for (int i = 0; i < pointsPerStroke; ++i)
        points.push_back(QPointF(10 + i * 3, 20 + index + 15 * std::sin(i * 0.1)));
    return PenLayer(RGBA{1, 0, 0, 1}, 4, std::move(points));
}

void UndoMemoryOfStrokesAssignedOneByOne(benchmark::State& state)
{
    Screenshot& screenshot = EditorBench::addScreenshot(QImage(640, 480, QImage::Format_RGB32));
    for (auto _ : state) {
        EditorSession session(screenshot);
        const double before = heapInUse();
        {
            EditorSession::Layers layers;
            for (int i = 0; i < strokes; ++i) {
                layers.push_back(stroke(i));
                session.setLayers(layers);
            }
        }
        const double held = heapInUse() - before;
        const double oneArray =
            double(strokes) * (sizeof(AnyAnnotationLayer) + pointsPerStroke * sizeof(QPointF));
        state.counters["heldMB"] = held / 1e6;
        state.counters["oneArrayMB"] = oneArray / 1e6;
    }
}
BENCHMARK(UndoMemoryOfStrokesAssignedOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

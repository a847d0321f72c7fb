// Whole-screen grabs through the capture service, the copy into an owned image included: the first
// grab after prepare() and the steady state, at 1920 × 1080 and 5120 × 2880; and listing 30 windows
// under openbox. Each size runs in a child process on an Xvfb of its own, which is stopped by its pid.

#include <memory>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "BenchDisplay.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Platform/X11ScreenGrabber.h"
#include "Tarnel/Platform/X11WindowLister.h"

namespace {

constexpr int listedWindows = 30;

QScreen& screen()
{
    return *QGuiApplication::primaryScreen();
}

void firstGrabAfterPrepare(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            X11ScreenGrabber grabber;
            X11WindowLister lister;
            CaptureService service(grabber, lister);
            service.prepare();
            state.ResumeTiming();
            benchmark::DoNotOptimize(service.captureFullScreen(&screen()).result());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void steadyState(benchmark::State& state)
{
    CaptureService& service = CaptureService::shared();
    service.prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(service.captureFullScreen(&screen()).result());
}

void listThirtyWindows(benchmark::State& state)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < listedWindows; ++i) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Window %1").arg(i));
        window->setGeometry(40 + 20 * i, 40 + 15 * i, 400, 300);
        windows.push_back(std::move(window));
    }
    CaptureService& service = CaptureService::shared();
    // A window mapped while the window manager starts may never be managed: map again until all are.
    for (int attempt = 0; attempt < 10 && service.pickableWindows(&screen()).size() < listedWindows;
         ++attempt) {
        for (const auto& window : windows) {
            window->hide();
            window->show();
        }
        for (QDeadlineTimer deadline(1000);
             !deadline.hasExpired() && service.pickableWindows(&screen()).size() < listedWindows;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(service.pickableWindows(&screen()));
    state.counters["windows"] = double(service.pickableWindows(&screen()).size());
}

// Runs in the child: the application on the given display, and this size's benchmarks.
int runOn(const QByteArray& display, const QSize& size, char* program)
{
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("FullScreenFirstGrabAfterPrepare/" + BenchDisplay::sizeName(size),
                                 firstGrabAfterPrepare)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("FullScreenSteadyState/" + BenchDisplay::sizeName(size), steadyState)
        ->Unit(benchmark::kMillisecond);
    if (size == QSize(1920, 1080))
        benchmark::RegisterBenchmark("ListThirtyWindows", listThirtyWindows)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int result = BenchDisplay::runOnEachSize(
        [&](const QByteArray& display, const QSize& size) { return runOn(display, size, argv[0]); });
    benchmark::Shutdown();
    return result;
}

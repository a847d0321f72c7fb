// Launch to hot keys armed: from spawning `quillory` until it logs (quillory.startup) that its global
// hot keys are armed, under an Xvfb with openbox; with a fresh home, and with a home whose library
// holds 1,000 screenshots and needs no repair. Each launch is stopped once it has logged.

#include "BenchDisplay.h"
#include "BenchHome.h"
#include "BenchStatistics.h"
#include "QuilloryLaunch.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int launches = 10;
constexpr int libraryRecords = 1000;

// Adds the screenshots through the library, in a child process living in that home.
bool fillLibrary(const BenchHome& home)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        home.use();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int argc = 1;
        char name[] = "fill";
        char* argv[] = {name, nullptr};
        QGuiApplication application(argc, argv);
        QImage image(320, 200, QImage::Format_RGB32);
        for (int i = 0; i < libraryRecords; ++i) {
            image.fill(QColor::fromHsv(i % 360, 120, 220));
            LibraryService::add(image);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds from the spawn to the logged line; nothing when the program ended without it.
std::optional<double> launchToHotkeys(const QByteArray& display, const BenchHome& home)
{
    const Clock::time_point start = Clock::now();
    QuilloryLaunch quillory(home.environment() + QList<QByteArray>{"DISPLAY=" + display});
    if (!quillory.waitUntilArmed())
        return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void measureLaunches(benchmark::State& state, const QByteArray& display, const BenchHome* library)
{
    for (auto _ : state) {
        const auto freshHome = library ? nullptr : std::make_unique<BenchHome>();
        const std::optional<double> seconds = launchToHotkeys(display, library ? *library : *freshHome);
        if (!seconds) {
            state.SkipWithError("quillory ended without arming its hot keys");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::optional<BenchDisplay::Session> display = BenchDisplay::start(QSize(1920, 1080));
    const BenchHome library;
    if (!display) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    if (!fillLibrary(library)) {
        std::fprintf(stderr, "The library could not be made\n");
        BenchDisplay::stop(*display);
        return 1;
    }
    for (const auto& [name, home] : {std::pair{"LaunchToHotkeys/freshHome", (const BenchHome*)nullptr},
                                     std::pair{"LaunchToHotkeys/library1000", &library}}) {
        benchmark::RegisterBenchmark(name, measureLaunches, display->name, home)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(launches)
            ->ComputeStatistics("max", maximum);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDisplay::stop(*display);
    return 0;
}

// Launch to hot keys armed: from spawning `quillory` until it logs (quillory.startup) that its global
// hot keys are armed, under an Xvfb with openbox; with a fresh home, and with a home whose library
// holds 1,000 screenshots and needs no repair. Each launch is stopped once it has logged.

#include "BenchProcesses.h"
#include "Tarnel/Storage/LibraryService.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int launches = 10;
constexpr int libraryRecords = 1000;
const QByteArray armedLine = "hot keys armed";

// A temporary home folder with the XDG folders inside it.
class Home
{
public:
    QList<QByteArray> environment() const
    {
        const QByteArray root = m_folder.path().toUtf8();
        return {"HOME=" + root, "XDG_CONFIG_HOME=" + root + "/.config",
                "XDG_DATA_HOME=" + root + "/.local/share", "XDG_CACHE_HOME=" + root + "/.cache",
                "XDG_RUNTIME_DIR=" + root};
    }

private:
    QTemporaryDir m_folder;
};

// Adds the screenshots through the library, in a child process living in that home.
bool fillLibrary(const Home& home)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        for (const QByteArray& variable : home.environment())
            putenv(strdup(variable.constData()));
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
std::optional<double> launchToHotkeys(const QByteArray& display, const Home& home)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const Clock::time_point start = Clock::now();
    const pid_t quillory =
        spawn({QUILLORY_EXECUTABLE},
              home.environment() + QList<QByteArray>{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                                     "QT_LOGGING_RULES=quillory.startup.debug=true"},
              pipeEnds[1]);
    close(pipeEnds[1]);
    QByteArray output;
    std::optional<double> seconds;
    char buffer[4096];
    for (ssize_t length; !seconds && (length = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, length);
        if (output.contains(armedLine))
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    close(pipeEnds[0]);
    stop(quillory);
    return seconds;
}

void measureLaunches(benchmark::State& state, const QByteArray& display, const Home* library)
{
    for (auto _ : state) {
        const auto freshHome = library ? nullptr : std::make_unique<Home>();
        const std::optional<double> seconds = launchToHotkeys(display, library ? *library : *freshHome);
        if (!seconds) {
            state.SkipWithError("quillory ended without arming its hot keys");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

double maximum(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const BenchDisplay display(QSize(1920, 1080));
    const Home library;
    if (display.name().isEmpty() || !fillLibrary(library)) {
        std::fprintf(stderr, "The display or the library could not be made\n");
        return 1;
    }
    for (const auto& [name, home] : {std::pair{"LaunchToHotkeys/freshHome", (const Home*)nullptr},
                                     std::pair{"LaunchToHotkeys/library1000", &library}}) {
        benchmark::RegisterBenchmark(name, measureLaunches, display.name(), home)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(launches)
            ->ComputeStatistics("max", maximum);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Launches of `quillory` under an Xvfb with openbox, with a fresh home and with a home whose library
// holds 1,000 screenshots, needs no repair and has seen onboarding through. Two moments are timed from
// the spawn:
// - hot keys armed: it logs (quillory.startup) that its global hot keys are armed;
// - main window painted: the middle of the screen, which the main window covers at its default size
//   and at the place it keeps, no longer shows the empty desktop. The pixel is read from the
//   screen, so the time includes the X server's drawing.
// Each launch is stopped once it has been seen.
//
// LaunchSteps times, besides the painted window, each step the program logs on its way (counters,
// milliseconds from the spawn: the application object made, the store opened, the hot keys armed,
// the main window made with its menus, shown, painted, and every stored record read) and its
// resident memory at the first frame and once every record is read (or 2 s after the frame, for a
// version that reads them all before it). Over the library of 1,000 screenshots, with and without a
// session bus that cannot be reached (no accessibility bus then, and no bus started for it), and
// over a library of 100,000 records written straight into the store, with small thumbnails and a
// picture folder of 100,000 files (links to a few pictures), as the launch lists it.
//
// With QUILLORY_BASELINE_EXECUTABLE naming another build's `quillory`, each LaunchSteps case runs
// that program too, as ".../baseline"; --benchmark_enable_random_interleaving=true then alternates
// the two, so that both see the same load.

#include "BenchDisplay.h"
#include "BenchHome.h"
#include "BenchStatistics.h"
#include "QuilloryLaunch.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int launches = 10;
constexpr int libraryRecords = 1000;
constexpr int largeLibraryRecords = 100'000;
constexpr int paintTimeoutMs = 20'000;

// Runs `fill` in a child process living in that home, with an application and onboarding done;
// true when it succeeded.
bool fillInChild(const BenchHome& home, const std::function<bool()>& fill)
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
        QSettings(QStringLiteral("Quillory"), QStringLiteral("Quillory"))
            .setValue(QStringLiteral("hasCompletedOnboarding"), true);
        _exit(fill() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Adds the screenshots through the library.
bool fillLibrary(const BenchHome& home)
{
    return fillInChild(home, [] {
        QImage image(320, 200, QImage::Format_RGB32);
        for (int i = 0; i < libraryRecords; ++i) {
            image.fill(QColor::fromHsv(i % 360, 120, 220));
            LibraryService::add(image);
        }
        return true;
    });
}

// The records written straight into the store, one every 97 minutes, each with a small thumbnail and
// a picture file of its own name, linked to one of a few small pictures.
bool fillLargeLibrary(const BenchHome& home)
{
    return fillInChild(home, [] {
        QImage picture(64, 40, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 200));
        const QString pictures = QString::fromUtf8(qgetenv("HOME")) + QStringLiteral("/Pictures/Quillory/");
        QDir().mkpath(pictures);
        // The thumbnail is the small picture itself.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 80);
        // Closed before the child ends, so that its log is written into the file as a user's would be.
        auto store = std::make_unique<ScreenshotStore>(QString::fromUtf8(qgetenv("XDG_DATA_HOME")) +
                                                       QStringLiteral("/Quillory/Library.sqlite"));
        const QDateTime newest(QDate(2025, 3, 28), QTime(18, 40), QTimeZone::utc());
        QString linked;
        for (int i = 0; i < largeLibraryRecords; ++i) {
            const QDateTime created = newest.addSecs(-97 * 60 * qint64(i));
            const QString path =
                pictures + created.toString(QStringLiteral("'Quillory' yyyy-MM-dd 'at' HH.mm.ss'.png'"));
            // A file system allows some ten thousands of links to one file.
            if (i % 10'000 == 0 && picture.save(path))
                linked = path;
            else if (::link(QFile::encodeName(linked).constData(), QFile::encodeName(path).constData()) != 0)
                return false;
            store->mainContext().insert(new Screenshot(Screenshot::Fields{.createdAt = created,
                                                                          .filePath = path,
                                                                          .thumbnailData = bytes,
                                                                          .originalWidth = 2880,
                                                                          .originalHeight = 1800}));
        }
        store->mainContext().save();
        store.reset();
        return true;
    });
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

// The middle of the empty desktop, read before the first launch.
QRgb desktop = 0;

QRgb screenMiddle()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint middle = screen->geometry().center();
    return screen->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage().pixel(0, 0);
}

// Seconds from the spawn to the main window's first frame on the screen; nothing when the program
// ended or timed out before.
std::optional<double> launchToMainWindow(const QByteArray& display, const BenchHome& home)
{
    // The server may still be taking the last launch's window away.
    for (const QDeadlineTimer deadline(paintTimeoutMs); screenMiddle() != desktop && !deadline.hasExpired();)
        usleep(500);
    const Clock::time_point start = Clock::now();
    QuilloryLaunch quillory(home.environment() + QList<QByteArray>{"DISPLAY=" + display});
    for (const QDeadlineTimer deadline(paintTimeoutMs); !deadline.hasExpired() && quillory.isRunning();) {
        if (screenMiddle() != desktop)
            return std::chrono::duration<double>(Clock::now() - start).count();
        usleep(500);
    }
    return std::nullopt;
}

// The steps the program logs, by the counter each one's time goes to.
const std::pair<const char*, const char*> loggedSteps[] = {
    {"objectMs", "application object made"}, {"storeMs", "store opened"},
    {"armedMs", "hot keys armed"},           {"windowMadeMs", "main window made"},
    {"shownMs", "main window shown"},        {"paintedMs", "main window painted"},
    {"allReadMs", "library records read"},
};

void measureSteps(benchmark::State& state, const QByteArray& display, const BenchHome* home,
                  const QList<QByteArray>& environment, const QByteArray& executable)
{
    for (auto _ : state) {
        for (const QDeadlineTimer deadline(paintTimeoutMs);
             screenMiddle() != desktop && !deadline.hasExpired();)
            usleep(500);
        const Clock::time_point start = Clock::now();
        const auto since = [&start] {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        QuilloryLaunch quillory(home->environment() + environment + QList<QByteArray>{"DISPLAY=" + display},
                                executable);
        QByteArray log;
        std::map<std::string, double> seen;
        std::optional<double> painted;
        double paintedMiB = 0;
        const auto allRead = [&] { return seen.count("allReadMs") > 0; };
        for (const QDeadlineTimer deadline(60'000); !deadline.hasExpired() && quillory.isRunning();) {
            log += quillory.readAvailable();
            for (const auto& [counter, line] : loggedSteps) {
                if (!seen.count(counter) && log.contains(line))
                    seen[counter] = since();
            }
            if (!painted && screenMiddle() != desktop) {
                painted = since();
                paintedMiB = quillory.residentMiB();
            }
            if (painted && (allRead() || since() > *painted + 2000))
                break;
            usleep(500);
        }
        if (!painted) {
            state.SkipWithError("quillory ended before its main window was painted");
            break;
        }
        state.SetIterationTime(*painted / 1000);
        for (const auto& [counter, line] : loggedSteps)
            state.counters[counter] = seen.count(counter) ? seen[counter] : 0;
        state.counters["rssAtFrameMiB"] = paintedMiB;
        state.counters["rssReadMiB"] = quillory.residentMiB();
    }
}

using Launch = std::optional<double> (*)(const QByteArray& display, const BenchHome& home);

void measureLaunches(benchmark::State& state, Launch launch, const QByteArray& display,
                     const BenchHome* library)
{
    for (auto _ : state) {
        const auto freshHome = library ? nullptr : std::make_unique<BenchHome>();
        const std::optional<double> seconds = launch(display, library ? *library : *freshHome);
        if (!seconds) {
            state.SkipWithError("quillory ended before the moment timed");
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
    const BenchHome largeLibrary;
    if (!fillLibrary(library) || !fillLargeLibrary(largeLibrary)) {
        std::fprintf(stderr, "The library could not be made\n");
        BenchDisplay::stop(*display);
        return 1;
    }
    // The screen is read through an application of our own on the same display.
    qputenv("DISPLAY", display->name);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int applicationArgc = 1;
    char applicationName[] = "launch_to_hotkeys";
    char* applicationArgv[] = {applicationName, nullptr};
    auto application = std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
    desktop = screenMiddle();
    for (const auto& [moment, launch] : {std::pair{"LaunchToHotkeys", &launchToHotkeys},
                                         std::pair{"LaunchToMainWindowPainted", &launchToMainWindow}}) {
        for (const auto& [home, library] :
             {std::pair{"freshHome", (const BenchHome*)nullptr}, std::pair{"library1000", &library}}) {
            benchmark::RegisterBenchmark((std::string(moment) + '/' + home).c_str(), measureLaunches, launch,
                                         display->name, library)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(launches)
                ->ComputeStatistics("max", maximum);
        }
    }
    const QList<QByteArray> unreachableBus{"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
    QList<std::pair<std::string, QByteArray>> executables{{"", QUILLORY_EXECUTABLE}};
    if (const QByteArray baseline = qgetenv("QUILLORY_BASELINE_EXECUTABLE"); !baseline.isEmpty())
        executables.append({"/baseline", baseline});
    for (const auto& [name, home, environment] :
         {std::tuple{"LaunchSteps/library1000", &library, QList<QByteArray>()},
          std::tuple{"LaunchSteps/library1000/unreachableBus", &library, unreachableBus},
          std::tuple{"LaunchSteps/library100000", &largeLibrary, QList<QByteArray>()}}) {
        for (const auto& [suffix, executable] : executables) {
            benchmark::RegisterBenchmark((name + suffix).c_str(), measureSteps, display->name, home,
                                         environment, executable)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(launches)
                ->ComputeStatistics("max", maximum);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    application.reset();
    BenchDisplay::stop(*display);
    return 0;
}

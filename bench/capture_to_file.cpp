// A full-screen capture from the request to the PNG in the picture folder and its record committed to
// the store, at 1920 × 1080 and 5120 × 2880: the first capture after start-up and the steady state.
//
// Each size gets an Xvfb of its own with openbox, stopped by its pid, and a child process that runs
// its benchmarks. Captures run in worker processes that start the way the application does (a
// QApplication on that display, the store opened, the grabs prepared), show a screenshot-like
// picture over the whole screen, and time CaptureCoordinator::start(FullScreen) until the hand-off
// has stored the capture. The clipboard copy that follows the store is switched off: it is not part
// of the file. Every worker has a fresh temporary home, and each PNG is deleted after it has been
// timed, so the disk never fills up.

#include "BenchDisplay.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int firstCaptureRuns = 7;
constexpr int steadyWarmUps = 2;
constexpr int steadyRuns = 15;

// One capture as the worker reports it; a negative time is a capture that stored nothing.
struct Outcome
{
    qint64 nanoseconds = -1;
    qint64 pngBytes = 0;
};

// The picture the screen shows, over everything, as a desktop full of windows would.
class PictureWindow : public QWidget
{
public:
    explicit PictureWindow(const QImage& picture)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint), m_picture(picture)
    {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), m_picture); }

private:
    QImage m_picture;
};

void useFreshHome(const QString& root)
{
    const auto set = [&](const char* name, const QString& sub) {
        QDir().mkpath(root + sub);
        qputenv(name, QFile::encodeName(root + sub));
    };
    set("HOME", QString());
    set("XDG_CONFIG_HOME", "/.config");
    set("XDG_DATA_HOME", "/.local/share");
    set("XDG_CACHE_HOME", "/.cache");
    set("XDG_RUNTIME_DIR", "/.runtime");
    QFile::setPermissions(root + "/.runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qunsetenv("XDG_PICTURES_DIR");
}

void showFullScreen(PictureWindow& window)
{
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    for (QDeadlineTimer exposed(5000); !exposed.hasExpired() && !window.windowHandle()->isExposed();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Long enough for the picture to reach the X server.
    for (QDeadlineTimer painted(500); !painted.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::size_t recordCount()
{
    return ScreenshotStore::shared().mainContext().fetchAll().size();
}

// Times one capture, then deletes its PNG (its record stays).
Outcome captureOnce(CaptureCoordinator& coordinator)
{
    const std::size_t recordsBefore = recordCount();
    QElapsedTimer timer;
    timer.start();
    coordinator.start(CaptureMode::FullScreen);
    while (coordinator.isCapturing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Outcome outcome{timer.nsecsElapsed(), 0};
    const QFileInfoList pictures =
        QDir(FileService::shared().saveDirectory()).entryInfoList({QStringLiteral("*.png")}, QDir::Files);
    if (pictures.size() != 1 || recordCount() != recordsBefore + 1)
        outcome.nanoseconds = -1;
    for (const QFileInfo& picture : pictures) {
        outcome.pngBytes = picture.size();
        QFile::remove(picture.filePath());
    }
    return outcome;
}

// The worker's life: start as the application does, then one capture per command byte until the
// command pipe closes.
int runWorker(int commands, int replies, const QByteArray& display, char* program)
{
    const QTemporaryDir home;
    if (!home.isValid())
        return 1;
    useFreshHome(home.path());
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    QSettings().setValue(QStringLiteral("autoCopy"), false);

    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    PictureWindow picture(
        ScreenshotLikeImage::make().scaled(screenSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    showFullScreen(picture);
    ScreenshotStore::shared();
    CaptureService::shared().prepare();
    CaptureCoordinator& coordinator = CaptureCoordinator::shared();

    char command = 0;
    while (read(commands, &command, 1) == 1) {
        const Outcome outcome = captureOnce(coordinator);
        if (write(replies, &outcome, sizeof outcome) != sizeof outcome)
            return 1;
    }
    return 0;
}

// A worker process on a display, asked for one capture at a time.
class Worker
{
public:
    Worker(const QByteArray& display, char* program)
    {
        int commands[2];
        int replies[2];
        if (pipe(commands) != 0 || pipe(replies) != 0)
            return;
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            close(commands[1]);
            close(replies[0]);
            _exit(runWorker(commands[0], replies[1], display, program));
        }
        close(commands[0]);
        close(replies[1]);
        m_commands = commands[1];
        m_replies = replies[0];
    }
    ~Worker()
    {
        close(m_commands);
        close(m_replies);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    std::optional<Outcome> capture()
    {
        const char command = 'c';
        Outcome outcome;
        if (write(m_commands, &command, 1) != 1 ||
            read(m_replies, &outcome, sizeof outcome) != sizeof outcome || outcome.nanoseconds < 0)
            return std::nullopt;
        return outcome;
    }

private:
    pid_t m_pid = -1;
    int m_commands = -1;
    int m_replies = -1;
};

// Records one timed capture as the benchmark's iteration; false after a failure, which is reported.
bool recordIteration(benchmark::State& state, const std::optional<Outcome>& outcome)
{
    if (!outcome) {
        state.SkipWithError("the capture stored nothing");
        return false;
    }
    state.SetIterationTime(double(outcome->nanoseconds) / 1e9);
    state.counters["pngBytes"] = double(outcome->pngBytes);
    return true;
}

// Each repetition times one capture; the report gives their mean, median and spread.
void timedCaptures(benchmark::internal::Benchmark* benchmark, int runs)
{
    benchmark->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

void registerBenchmarks(const QSize& size, const QByteArray& display, char* program)
{
    const QByteArray suffix = '/' + BenchDisplay::sizeName(size);
    const auto firstCapture = [display, program](benchmark::State& state) {
        for (auto _ : state) {
            Worker worker(display, program);
            if (!recordIteration(state, worker.capture()))
                break;
        }
    };
    timedCaptures(
        benchmark::RegisterBenchmark(("FirstCaptureAfterStartUp" + suffix).constData(), firstCapture),
        firstCaptureRuns);
    // One worker for every repetition, so that only the first of them pays for the start.
    auto steadyWorker = std::make_shared<std::unique_ptr<Worker>>();
    const auto steadyState = [display, program, steadyWorker](benchmark::State& state) {
        if (!*steadyWorker) {
            *steadyWorker = std::make_unique<Worker>(display, program);
            for (int i = 0; i < steadyWarmUps; ++i)
                (*steadyWorker)->capture();
        }
        for (auto _ : state) {
            if (!recordIteration(state, (*steadyWorker)->capture()))
                break;
        }
    };
    timedCaptures(benchmark::RegisterBenchmark(("SteadyState" + suffix).constData(), steadyState),
                  steadyRuns);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int result = BenchDisplay::runOnEachSize([&](const QByteArray& display, const QSize& size) {
        registerBenchmarks(size, display, argv[0]);
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    });
    benchmark::Shutdown();
    return result;
}

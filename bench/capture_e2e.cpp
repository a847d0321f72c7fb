// A full-screen capture from the key press to the file, through the real program: `quillory` runs on
// an Xvfb of its own with openbox, at 1920 × 1080 and at 5120 × 2880, over a screenshot-like picture
// shown full screen. The clock starts before `xdotool` is spawned to press Ctrl+Shift+1, and stops
// once the new PNG is in the picture folder and its record can be read from the store through a
// read-only connection. Measured: the first capture after a launch (once the main window is up), and
// the steady state of one running instance.
//
// Each size runs in a child process that lives in a fresh temporary home, which the programs it
// starts share with it.

#include "BenchDisplay.h"
#include "BenchStatistics.h"
#include "PictureWindow.h"
#include "QuilloryLaunch.h"
#include "Tarnel/Storage/FileService.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int launches = 5;
constexpr int steadyRuns = 10;
constexpr int captureTimeoutMs = 10000;
// Long enough for a launched instance to show its main window.
constexpr int interfaceShownMs = 1000;

// What the running application has stored: the pictures in its folder, and its records read
// through a connection of our own that never writes.
class StoredCaptures
{
public:
    StoredCaptures() : m_folder(FileService::shared().saveDirectory()) {}
    ~StoredCaptures()
    {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    StoredCaptures(const StoredCaptures&) = delete;
    StoredCaptures& operator=(const StoredCaptures&) = delete;

    QStringList pictures() const { return m_folder.entryList({QStringLiteral("*.png")}, QDir::Files); }

    bool hasRecord(const QString& picture)
    {
        if (!m_database.isOpen() && !open())
            return false;
        QSqlQuery query(m_database);
        query.prepare(QStringLiteral("SELECT 1 FROM Screenshot WHERE filePath = ?"));
        query.addBindValue(m_folder.filePath(picture));
        return query.exec() && query.next();
    }

private:
    static constexpr QLatin1StringView connectionName{"capture_e2e"};

    // The application creates the store at launch; opened on first use.
    bool open()
    {
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        m_database.setDatabaseName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                   QStringLiteral("/Quillory/Library.sqlite"));
        m_database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        return m_database.open();
    }

    QDir m_folder;
    QSqlDatabase m_database;
};

// Seconds from spawning the key press until a new picture and its record are there; nothing when
// none came in time.
std::optional<double> pressAndWaitForCapture(StoredCaptures& stored)
{
    const QStringList before = stored.pictures();
    const Clock::time_point start = Clock::now();
    const pid_t press = BenchDisplay::spawn({"xdotool", "key", "ctrl+shift+1"});
    std::optional<double> seconds;
    for (QDeadlineTimer deadline(captureTimeoutMs); !seconds && !deadline.hasExpired();) {
        for (const QString& picture : stored.pictures()) {
            if (!before.contains(picture) && stored.hasRecord(picture))
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        if (!seconds)
            usleep(200);
    }
    waitpid(press, nullptr, 0);
    return seconds;
}

// Launches the application and waits until its interface is up, with the picture over it again.
std::unique_ptr<QuilloryLaunch> launchUnder(PictureWindow& picture)
{
    auto quillory = std::make_unique<QuilloryLaunch>(QList<QByteArray>());
    if (!quillory->waitUntilArmed())
        return nullptr;
    for (QDeadlineTimer shown(interfaceShownMs); !shown.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    picture.showOnTop();
    return quillory;
}

bool recordIteration(benchmark::State& state, const std::optional<double>& seconds)
{
    if (!seconds) {
        state.SkipWithError("no capture was stored");
        return false;
    }
    state.SetIterationTime(*seconds);
    return true;
}

// Each repetition times one capture; the report gives their mean, median, spread and maximum.
void timedCaptures(benchmark::internal::Benchmark* benchmark, int runs)
{
    benchmark->Iterations(1)
        ->Repetitions(runs)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", maximum)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void registerBenchmarks(const QSize& size, PictureWindow& picture, StoredCaptures& stored)
{
    const QByteArray suffix = '/' + BenchDisplay::sizeName(size);
    const auto firstCapture = [&](benchmark::State& state) {
        for (auto _ : state) {
            const std::unique_ptr<QuilloryLaunch> quillory = launchUnder(picture);
            if (!recordIteration(state, quillory ? pressAndWaitForCapture(stored) : std::nullopt))
                break;
        }
    };
    timedCaptures(
        benchmark::RegisterBenchmark(("FirstCaptureAfterLaunch" + suffix).constData(), firstCapture),
        launches);
    // One instance for every repetition; its first capture was measured above.
    auto running = std::make_shared<std::unique_ptr<QuilloryLaunch>>();
    const auto steadyState = [&, running](benchmark::State& state) {
        if (!*running && (*running = launchUnder(picture)))
            pressAndWaitForCapture(stored);
        for (auto _ : state) {
            // The main window comes forward with each capture.
            picture.showOnTop();
            if (!recordIteration(state, *running ? pressAndWaitForCapture(stored) : std::nullopt))
                break;
        }
    };
    timedCaptures(benchmark::RegisterBenchmark(("KeyToFile" + suffix).constData(), steadyState), steadyRuns);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int result =
        runOnEachSizeOverThePicture(argv, [&](const QByteArray&, const QSize& size, PictureWindow& picture) {
            StoredCaptures stored;
            registerBenchmarks(size, picture, stored);
            benchmark::RunSpecifiedBenchmarks();
            return 0;
        });
    benchmark::Shutdown();
    return result;
}

// The first launch over a picture folder that already holds 1,000 screenshot-sized pictures (1920 ×
// 1080 PNG) that no record names, with the main window's content shown over the library: the time
// until the last of them is in the library (goal: under 5 s), the time until the first of them is,
// and the longest the GUI thread was held at once meanwhile (goal: under 16 ms), measured by a
// timer that fires on every turn of the event loop. Beside it: the GUI thread's own processor time
// in that longest hold, the longest hold counted in that time alone, and the share of the machine's
// time its host gave to others meanwhile (on a shared host, holds are mostly waits for a processor).
//
// The pictures are copies of one picture made once per run, each dated a minute before the next, as
// a folder of captures is; the file cache holds them, as it holds a folder the user has just looked
// at.

#include "BenchApplication.h"
#include "BenchHome.h"
#include "ProcessorTime.h"
#include "ScreenshotLikeImage.h"
#include "Tarnel/App/MainWindowView.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int pictureCount = 1'000;

const QString& samplePicture()
{
    static BenchHome home;
    static const QString path = [] {
        home.use();
        BenchApplication::ensure<QApplication>();
        QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
        const QString file = QDir::tempPath() + QStringLiteral("/quillory-adoption-benchmark-sample.png");
        if (!QFile::exists(file))
            ScreenshotLikeImage::make()
                .scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .save(file);
        return file;
    }();
    return path;
}

// The records of earlier iterations go, and the folder fills with pictures no record names.
void fillPictureFolder()
{
    ScreenshotContext& context = ScreenshotStore::shared().mainContext();
    for (Screenshot* screenshot : context.fetchAll())
        context.remove(screenshot);
    context.save();
    const QString folder = FileService::shared().saveDirectory();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QDateTime first(QDate(2025, 3, 1), QTime(9, 0));
    for (int i = 0; i < pictureCount; ++i) {
        const QDateTime taken = first.addSecs(60 * i);
        const QString path = folder + QStringLiteral("/Quillory ") +
                             taken.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")) +
                             QStringLiteral(".png");
        QFile::copy(samplePicture(), path);
        QFile picture(path);
        picture.open(QIODevice::ReadWrite);
        picture.setFileTime(taken, QFileDevice::FileModificationTime);
    }
}

void BM_AdoptAThousandPicturesAtLaunch(benchmark::State& state)
{
    samplePicture();
    QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    ScreenshotContext& context = ScreenshotStore::shared().mainContext();
    MainWindowView content;
    content.resize(1240, 820);
    content.show();
    // The window's first appearance is the launch's work, not the adoption's.
    while (!content.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    double longestHold = 0;
    double longestHoldCpu = 0;
    double longestCpuHold = 0;
    double stolen = 0;
    double firstIn = 0;
    for (auto _ : state) {
        fillPictureFolder();
        QElapsedTimer clock;
        QElapsedTimer sinceTurn;
        qint64 cpuAtTurn = threadCpuNanoseconds();
        qint64 longestTurnNs = 0;
        qint64 longestTurnCpuNs = 0;
        qint64 longestCpuTurnNs = 0;
        QTimer everyTurn;
        everyTurn.setInterval(0);
        QObject::connect(&everyTurn, &QTimer::timeout, [&] {
            const qint64 turnNs = sinceTurn.nsecsElapsed();
            const qint64 turnCpuNs = threadCpuNanoseconds() - cpuAtTurn;
            if (turnNs > longestTurnNs) {
                longestTurnNs = turnNs;
                longestTurnCpuNs = turnCpuNs;
            }
            longestCpuTurnNs = std::max(longestCpuTurnNs, turnCpuNs);
            sinceTurn.start();
            cpuAtTurn = threadCpuNanoseconds();
        });
        qint64 firstInNs = 0;
        const QMetaObject::Connection first =
            QObject::connect(&context, &ScreenshotContext::recordsChanged, [&] {
                if (firstInNs == 0)
                    firstInNs = clock.nsecsElapsed();
            });

        const MachineTicks ticksBefore = MachineTicks::now();
        clock.start();
        sinceTurn.start();
        cpuAtTurn = threadCpuNanoseconds();
        everyTurn.start();
        QFuture<void> adoption = LibraryService::adoptLeftovers();
        while (!adoption.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 elapsedNs = clock.nsecsElapsed();
        everyTurn.stop();
        QObject::disconnect(first);

        stolen = std::max(stolen, MachineTicks::now().stolenPercentSince(ticksBefore));

        state.SetIterationTime(double(elapsedNs) / 1e9);
        if (double(longestTurnNs) / 1e6 > longestHold) {
            longestHold = double(longestTurnNs) / 1e6;
            longestHoldCpu = double(longestTurnCpuNs) / 1e6;
        }
        longestCpuHold = std::max(longestCpuHold, double(longestCpuTurnNs) / 1e6);
        firstIn = double(firstInNs) / 1e6;
        if (context.fetchAll().size() != std::size_t(pictureCount))
            state.SkipWithError("not every picture was adopted");
    }
    state.counters["longest_gui_hold_ms"] = longestHold;
    state.counters["its_cpu_ms"] = longestHoldCpu;
    state.counters["longest_cpu_hold_ms"] = longestCpuHold;
    state.counters["host_stolen_pct"] = stolen;
    state.counters["first_in_ms"] = firstIn;
}
BENCHMARK(BM_AdoptAThousandPicturesAtLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

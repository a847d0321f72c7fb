// The first launch over a picture folder that already holds 1,000 screenshot-sized pictures (1920 ×
// 1080 PNG) that no record names, with the main window's content shown over the library: the time
// until the last of them is in the library (goal: under 5 s), the time until the first of them is,
// and the longest the GUI thread was held at once meanwhile (goal: under 16 ms), measured by a
// timer that fires on every turn of the event loop.
//
// The pictures are copies of one picture made once per run, each dated a minute before the next, as
// a folder of captures is; the file cache holds them, as it holds a folder the user has just looked
// at.

#include "BenchApplication.h"
#include "BenchHome.h"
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
    double longestHold = 0;
    double firstIn = 0;
    for (auto _ : state) {
        fillPictureFolder();
        QElapsedTimer clock;
        QElapsedTimer sinceTurn;
        qint64 longestTurnNs = 0;
        QTimer everyTurn;
        everyTurn.setInterval(0);
        QObject::connect(&everyTurn, &QTimer::timeout, [&] {
            longestTurnNs = std::max(longestTurnNs, sinceTurn.nsecsElapsed());
            sinceTurn.start();
        });
        qint64 firstInNs = 0;
        const QMetaObject::Connection first =
            QObject::connect(&context, &ScreenshotContext::recordsChanged, [&] {
                if (firstInNs == 0)
                    firstInNs = clock.nsecsElapsed();
            });

        clock.start();
        sinceTurn.start();
        everyTurn.start();
        QFuture<void> adoption = LibraryService::adoptLeftovers();
        while (!adoption.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 elapsedNs = clock.nsecsElapsed();
        everyTurn.stop();
        QObject::disconnect(first);

        state.SetIterationTime(double(elapsedNs) / 1e9);
        longestHold = std::max(longestHold, double(longestTurnNs) / 1e6);
        firstIn = double(firstInNs) / 1e6;
        if (context.fetchAll().size() != std::size_t(pictureCount))
            state.SkipWithError("not every picture was adopted");
    }
    state.counters["longest_gui_hold_ms"] = longestHold;
    state.counters["first_in_ms"] = firstIn;
}
BENCHMARK(BM_AdoptAThousandPicturesAtLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// From building the main window's content to its first painted frame over a library of 10,000
// screenshots (goal: under 300 ms): at launch, when the content reads the store's records for the
// first time, and after a rebuild (the window closed and opened again), when they are in memory.
// The reading of the records from a freshly opened store is measured on its own.
//
// The library is generated once, about 500 MB of thumbnails, and kept in the temporary folder for
// later runs; run it twice or more to compare figures with a warm file cache. The first open of a
// library by a version that indexes its records adds the index once; that open is not timed.

#include "BenchApplication.h"
#include "BenchHome.h"
#include "LibraryThumbnail.h"
#include "Tarnel/App/MainWindowView.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int libraryCount = 10'000;
constexpr QSize windowSize(1240, 820);

// The data home holding the generated library as Quillory/Library.sqlite.
QString dataHome()
{
    return QDir::tempPath() + QStringLiteral("/quillory-main-window-benchmark-%1").arg(libraryCount);
}

QString libraryPath()
{
    return dataHome() + QStringLiteral("/Quillory/Library.sqlite");
}

// One record every 97 minutes going back from March 2025, a few of them favourites or in the trash,
// written under another name first so that an interrupted run leaves no partial library.
void generateLibrary()
{
    if (QFile::exists(libraryPath()))
        return;
    const QString partial = dataHome() + QStringLiteral("/Partial.sqlite");
    QFile::remove(partial);
    {
        ScreenshotStore store(partial);
        const QByteArray thumbnails[] = {LibraryThumbnail::bytes(1), LibraryThumbnail::bytes(2),
                                         LibraryThumbnail::bytes(3), LibraryThumbnail::bytes(4)};
        const QDateTime newest(QDate(2025, 3, 28), QTime(18, 40), QTimeZone::utc());
        for (int i = 0; i < libraryCount; ++i) {
            const QDateTime created = newest.addSecs(-97 * 60 * qint64(i));
            store.mainContext().insert(new Screenshot(Screenshot::Fields{
                .createdAt = created,
                .filePath =
                    dataHome() + QStringLiteral("/Pictures/Quillory %1.png")
                                     .arg(created.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"))),
                .thumbnailData = thumbnails[i % 4],
                .originalWidth = 2880,
                .originalHeight = 1800,
                .isFavorite = i % 11 == 0,
                .isTrashed = i % 37 == 0}));
        }
        store.mainContext().save();
    }
    QDir().mkpath(dataHome() + QStringLiteral("/Quillory"));
    QFile::rename(partial, libraryPath());
}

// A home of its own for the settings (onboarding completed, so that no sheet opens), with the
// generated library as its data; opened once without timing.
void prepare()
{
    static BenchHome home;
    if (QCoreApplication::instance())
        return;
    home.use();
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    BenchApplication::ensure<QApplication>();
    QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    QDir().mkpath(dataHome());
    generateLibrary();
    ScreenshotStore opened(libraryPath());
}

// Seen once a widget of the window has been painted: the frame is done when the event loop comes
// back, since a window paints all its widgets in one go.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            seen = seen || static_cast<QWidget*>(watched)->window() == &m_window;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

// What the first frame held: its time, and the cards painted in it (each asked for its thumbnail).
struct FirstFrame
{
    double seconds = 0;
    int cards = 0;
};

// Builds the content, shows it at the window's size and waits for its first frame; closes it again
// untimed.
FirstFrame firstFrame()
{
    QElapsedTimer timer;
    timer.start();
    auto content = std::make_unique<MainWindowView>();
    content->resize(windowSize);
    FirstPaint painted(*content);
    content->show();
    while (!painted.seen)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const FirstFrame frame{double(timer.nsecsElapsed()) / 1e9,
                           content->findChild<ThumbnailCache*>()->decodesStarted()};
    content.reset();
    QApplication::processEvents();
    return frame;
}

void measureFirstFrames(benchmark::State& state)
{
    prepare();
    int cards = 0;
    for (auto _ : state) {
        const FirstFrame frame = firstFrame();
        state.SetIterationTime(frame.seconds);
        cards = frame.cards;
    }
    state.counters["cards"] = cards;
}

// Must run first: the store's records are read by the first content built in the process.
void BM_FirstFrameAtLaunch(benchmark::State& state)
{
    measureFirstFrames(state);
    state.SetLabel("10,000 screenshots, records read from the store");
}
BENCHMARK(BM_FirstFrameAtLaunch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_FirstFrameAfterRebuild(benchmark::State& state)
{
    measureFirstFrames(state);
    state.SetLabel("10,000 screenshots, records in memory");
}
BENCHMARK(BM_FirstFrameAfterRebuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_FetchRecords(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<ScreenshotStore>(libraryPath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->mainContext().fetchAll().size());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetLabel("10,000 records from a store opened anew");
}
BENCHMARK(BM_FetchRecords)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

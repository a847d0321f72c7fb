// The library grid over sections of 1,000 to 1,000,000 screenshots, on the GUI thread:
// - keystroke → laid-out grid: the search field's text changes, the grid filters and lays its
//   cards out again (goal: 16 ms at 100,000), and → painted grid (16 ms at 1,000, 33 ms at 10,000).
//   Queries of each kind: a month name, a size, a date and a time.
// - a broad query (a size, which keeps every fourth screenshot, so rows leave in scattered runs) and
//   the clearing of the field after it, at 100,000, 200,000 and 1,000,000: linear in the rows that
//   enter or leave.
// - a page of scrolling at 100,000, with the thumbnails of the new cards arriving and the selection
//   actions of the main window following the section: the GUI thread's own CPU time from the scroll
//   until the last thumbnail is shown (goal: 16 ms), with the paint events it took, the area they
//   covered (in viewports) and the thumbnails that arrived, per page.
// - the first query after the library has loaded: the searchable texts are prepared on the grid's
//   own thread while the records load, so that query should meet the keystroke's goal.

#include "LibraryThumbnail.h"
#include "ProcessorTime.h"
#include "Tarnel/Library/CardGrid.h"
#include "Tarnel/Library/LibraryGridView.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SearchFilterModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/SelectionActions.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "LibraryGridBenchmark";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the process's other singletons may still hold widgets and pixmaps at exit.
    static const QApplication* application = new QApplication(argc, argv);
    Q_UNUSED(application);
}

// A library window's grid over its own store of generated records: one every 97 minutes going back
// from March 2025, in a few common sizes, each with a library-sized thumbnail; `generation` shifts
// every size so that no earlier library's prepared texts serve this one. The selection actions
// follow the section as the main window's do.
struct GridOverLibrary
{
    GridOverLibrary(int libraryCount, int generation) : count(libraryCount)
    {
        const QDateTime newest(QDate(2025, 3, 28), QTime(18, 40), QTimeZone::utc());
        const std::pair<qint64, qint64> sizes[] = {{1440, 900}, {2880, 1800}, {1920, 1080}, {800, 600}};
        static const QByteArray thumbnailBytes[] = {LibraryThumbnail::bytes(1), LibraryThumbnail::bytes(2),
                                                    LibraryThumbnail::bytes(3), LibraryThumbnail::bytes(4)};
        for (int i = 0; i < libraryCount; ++i) {
            const QDateTime created = newest.addSecs(-97 * 60 * qint64(i));
            const auto [width, height] = sizes[i % 4];
            store.mainContext().insert(new Screenshot(Screenshot::Fields{
                .createdAt = created,
                .filePath = QStringLiteral("/pictures/Quillory %1.png")
                                .arg(created.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"))),
                .thumbnailData = thumbnailBytes[i % 4],
                .originalWidth = width + generation,
                .originalHeight = height}));
        }
        section.setSourceModel(&list);
        grid.resize(1240, 820);
        grid.show();
        QCoreApplication::processEvents();
        grid.searchModel().preparation().waitForFinished();
        QCoreApplication::processEvents();
    }

    // The keystroke: the field's text changes, the grid filters and lays its cards out again.
    void type(const QString& text)
    {
        grid.searchField()->setText(text);
        grid.cards().doItemsLayout();
    }

    int shown() const { return grid.cards().model()->rowCount(); }

    // Names what the query shows on the benchmark's line, then clears the search for the next one.
    void reportAndClear(benchmark::State& state, const QString& query)
    {
        state.SetLabel(
            QStringLiteral("\"%1\": %2 of %3 shown").arg(query).arg(shown()).arg(count).toStdString());
        type(QString());
    }

    int count;
    QTemporaryDir folder;
    ScreenshotStore store{folder.filePath(QStringLiteral("Library.sqlite"))};
    ThumbnailCache thumbnails;
    ScreenshotListModel list{store.mainContext(), thumbnails};
    SectionFilterModel section;
    LibraryGridView grid{section, thumbnails, [](CaptureMode) {}};
    SelectionActions actions{section, grid};
};

// One library per size for the benchmarks that leave it as they found it.
GridOverLibrary& libraryOf(int count)
{
    // Never destroyed, as the application is not.
    static auto* const libraries = new std::map<int, std::unique_ptr<GridOverLibrary>>;
    std::unique_ptr<GridOverLibrary>& library = (*libraries)[count];
    if (!library) {
        std::erase_if(*libraries, [count](const auto& entry) { return entry.first != count; });
        library = std::make_unique<GridOverLibrary>(count, 0);
    }
    return *library;
}

const QString queries[] = {QStringLiteral("mar"), QStringLiteral("1440"), QStringLiteral("2025-03"),
                           QStringLiteral("18:40")};

void BM_KeystrokeToLaidOutGrid(benchmark::State& state)
{
    ensureApplication();
    GridOverLibrary& library = libraryOf(int(state.range(0)));
    const QString& query = queries[state.range(1)];
    library.type(query);
    for (auto _ : state) {
        state.PauseTiming();
        library.type(QString());
        state.ResumeTiming();
        library.type(query);
    }
    library.reportAndClear(state, query);
}
BENCHMARK(BM_KeystrokeToLaidOutGrid)
    ->ArgsProduct({{1'000, 10'000, 100'000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// As a keystroke, and the grid's cards painted as the window would.
void BM_KeystrokeToPaintedGrid(benchmark::State& state)
{
    ensureApplication();
    GridOverLibrary& library = libraryOf(int(state.range(0)));
    const QString& query = queries[state.range(1)];
    for (auto _ : state) {
        state.PauseTiming();
        library.type(QString());
        library.grid.cards().viewport()->repaint();
        state.ResumeTiming();
        library.type(query);
        library.grid.cards().viewport()->repaint();
    }
    library.reportAndClear(state, query);
}
BENCHMARK(BM_KeystrokeToPaintedGrid)
    ->ArgsProduct({{1'000, 10'000, 100'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// A size keeps every fourth record: the other three leave in runs of three, and come back when the
// field is cleared. range(1): 0 times the query, 1 the clearing.
void BM_BroadQueryAndClearing(benchmark::State& state)
{
    ensureApplication();
    GridOverLibrary& library = libraryOf(int(state.range(0)));
    const bool clearing = state.range(1) == 1;
    for (auto _ : state) {
        if (clearing) {
            state.PauseTiming();
            library.type(QStringLiteral("1440"));
            state.ResumeTiming();
            library.type(QString());
        } else {
            library.type(QStringLiteral("1440"));
            state.PauseTiming();
            library.type(QString());
            state.ResumeTiming();
        }
    }
    state.SetLabel((clearing ? QStringLiteral("clearing \"1440\" of %1") : QStringLiteral("\"1440\" of %1"))
                       .arg(library.count)
                       .toStdString());
}
BENCHMARK(BM_BroadQueryAndClearing)
    ->ArgsProduct({{100'000, 200'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Counts the paint events a widget gets and the area they cover, in viewports.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintCounter() override { m_widget.removeEventFilter(this); }

    int paints = 0;
    double viewports = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            qint64 area = 0;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                area += qint64(rect.width()) * rect.height();
            viewports += double(area) / (qint64(m_widget.width()) * m_widget.height());
        }
        return false;
    }

private:
    QWidget& m_widget;
};

// The GUI thread's CPU time from a page's scroll until the thumbnails of its cards are all shown,
// with the paint events that took and the area they covered, in viewports.
void BM_ScrollPage(benchmark::State& state)
{
    ensureApplication();
    GridOverLibrary& library = libraryOf(int(state.range(0)));
    CardGrid& cards = library.grid.cards();
    PaintCounter painted(*cards.viewport());
    int arrived = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&library.thumbnails, &ThumbnailCache::thumbnailReady, [&arrived] { ++arrived; });
    QScrollBar& bar = *cards.verticalScrollBar();
    // Wakes the wait below should a thumbnail never come.
    QTimer waking;
    waking.start(1000);
    for (auto _ : state) {
        const int asked = library.thumbnails.decodesStarted() - arrived;
        const double start = double(threadCpuNanoseconds()) / 1e9;
        bar.setValue(bar.value() + bar.pageStep());
        cards.viewport()->repaint();
        // Sleeping between events as the window's event loop does: a loop that polls would count its
        // own spinning as the GUI thread's time.
        for (const QDeadlineTimer deadline(5000);
             arrived + asked < library.thumbnails.decodesStarted() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(threadCpuNanoseconds()) / 1e9 - start);
    }
    QObject::disconnect(counting);
    state.counters["thumbnails"] = benchmark::Counter(arrived, benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(painted.paints, benchmark::Counter::kAvgIterations);
    state.counters["viewports"] = benchmark::Counter(painted.viewports, benchmark::Counter::kAvgIterations);
    state.SetLabel(
        QStringLiteral("%1 screenshots, page %2 px").arg(library.count).arg(bar.pageStep()).toStdString());
}
BENCHMARK(BM_ScrollPage)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_FirstQueryAfterLoading(benchmark::State& state)
{
    ensureApplication();
    static int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<GridOverLibrary>(10'000, ++generation);
        state.ResumeTiming();
        library->type(QStringLiteral("mar"));
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.SetLabel("10,000 screenshots, texts prepared while loading");
}
BENCHMARK(BM_FirstQueryAfterLoading)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

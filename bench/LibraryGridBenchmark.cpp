// From a keystroke in the library's search field to the grid filtered and laid out again, over a
// section of 10,000 screenshots (goal: under 10 ms). Queries of each kind: a month name, a size, a
// date and a time. The first query after the library has loaded is measured on its own: the
// searchable texts are prepared on the grid's own thread while the records load, so that query
// should meet the same goal.

#include "QuilloryCore/Search/LibrarySearch.h"
#include "Tarnel/Library/CardGrid.h"
#include "Tarnel/Library/LibraryGridView.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SearchFilterModel.h"
#include "Tarnel/Library/SectionFilterModel.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int libraryCount = 10'000;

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
// from March 2025, in a few common sizes; `generation` shifts every size so that no earlier library's
// prepared texts serve this one.
struct GridOverLibrary
{
    explicit GridOverLibrary(int generation)
    {
        const QDateTime newest(QDate(2025, 3, 28), QTime(18, 40), QTimeZone::utc());
        const std::pair<qint64, qint64> sizes[] = {{1440, 900}, {2880, 1800}, {1920, 1080}, {800, 600}};
        for (int i = 0; i < libraryCount; ++i) {
            const QDateTime created = newest.addSecs(-97 * 60 * qint64(i));
            const auto [width, height] = sizes[i % 4];
            store.mainContext().insert(new Screenshot(Screenshot::Fields{
                .createdAt = created,
                .filePath = QStringLiteral("/pictures/Quillory %1.png")
                                .arg(created.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"))),
                .originalWidth = width + generation,
                .originalHeight = height}));
        }
        section.setSourceModel(&list);
        grid.resize(1240, 820);
        grid.show();
        QCoreApplication::processEvents();
        grid.searchModel().preparation().waitForFinished();
    }

    // The keystroke: the field's text changes, the grid filters and lays its cards out again.
    void type(const QString& text)
    {
        grid.searchField()->setText(text);
        grid.cards().doItemsLayout();
    }

    QTemporaryDir folder;
    ScreenshotStore store{folder.filePath(QStringLiteral("Library.sqlite"))};
    ThumbnailCache thumbnails;
    ScreenshotListModel list{store.mainContext(), thumbnails};
    SectionFilterModel section;
    LibraryGridView grid{section, thumbnails, [](CaptureMode) {}};
};

const QString queries[] = {QStringLiteral("mar"), QStringLiteral("1440"), QStringLiteral("2025-03"),
                           QStringLiteral("18:40")};

void BM_KeystrokeToLaidOutGrid(benchmark::State& state)
{
    ensureApplication();
    GridOverLibrary library(0);
    const QString& query = queries[state.range(0)];
    library.type(query);
    for (auto _ : state) {
        state.PauseTiming();
        library.type(QString());
        state.ResumeTiming();
        library.type(query);
    }
    state.SetLabel(QStringLiteral("\"%1\": %2 of 10,000 shown")
                       .arg(query)
                       .arg(library.grid.cards().model()->rowCount())
                       .toStdString());
}
// Fixed iterations: each run makes its library anew.
BENCHMARK(BM_KeystrokeToLaidOutGrid)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20);

// The matcher's share of a keystroke: the search asked once per record, texts prepared.
void BM_MatcherOverSection(benchmark::State& state)
{
    ensureApplication();
    GridOverLibrary library(0);
    const QString& query = queries[state.range(0)];
    const QLocale locale;
    const QTimeZone timeZone = QTimeZone::systemTimeZone();
    std::vector<const Screenshot*> records;
    for (int row = 0; row < library.list.rowCount(); ++row)
        records.push_back(ScreenshotListModel::screenshot(library.list.index(row, 0)));
    for (auto _ : state) {
        int found = 0;
        for (const Screenshot* record : records)
            found +=
                LibrarySearch::matches(query, record->fileName(), record->createdAt(),
                                       record->originalWidth(), record->originalHeight(), locale, timeZone);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(QStringLiteral("\"%1\"").arg(query).toStdString());
}
BENCHMARK(BM_MatcherOverSection)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FirstQueryAfterLoading(benchmark::State& state)
{
    ensureApplication();
    static int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<GridOverLibrary>(++generation);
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

// Painting the library grid while it scrolls: a viewport of cards over a 10,000-record library,
// with every thumbnail decoded already (warm) and with none decoded yet (cold, each pass a page never
// shown before). Either should paint well within a frame (goal: under 4 ms). The decode throughput
// of the cache's two threads is measured on its own.

#include "BenchApplication.h"
#include "LibraryThumbnail.h"
#include "Tarnel/Library/LibraryCard.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int libraryCount = 10'000;
constexpr QSize viewportSize(1000, 700);
constexpr int cardWidth = 220;

void ensureApplication()
{
    BenchApplication::ensure<QApplication>();
}

struct Library
{
    QTemporaryDir folder;
    ScreenshotStore store{folder.filePath(QStringLiteral("Library.sqlite"))};
    std::vector<Screenshot*> records;

    Library()
    {
        const QByteArray thumbnails[] = {LibraryThumbnail::bytes(1), LibraryThumbnail::bytes(2),
                                         LibraryThumbnail::bytes(3)};
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc());
        for (int i = 0; i < libraryCount; ++i) {
            auto* record = new Screenshot(Screenshot::Fields{.createdAt = start.addSecs(i * 97 * 60),
                                                             .thumbnailData = thumbnails[i % 3],
                                                             .originalWidth = 2880,
                                                             .originalHeight = 1800});
            store.mainContext().insert(record);
            records.push_back(record);
        }
    }

    static Library& shared()
    {
        static Library library;
        return library;
    }
};

// The grid's view over the whole library, shown offscreen at a window's size.
struct Grid
{
    ThumbnailCache thumbnails;
    ScreenshotListModel model{Library::shared().store.mainContext(), thumbnails};
    LibraryCard card{thumbnails};
    QListView view;
    QImage target{viewportSize, QImage::Format_ARGB32_Premultiplied};

    Grid()
    {
        card.setCardWidth(cardWidth);
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setUniformItemSizes(true);
        view.setSpacing(8);
        view.setItemDelegate(&card);
        view.setModel(&model);
        view.resize(viewportSize);
        view.show();
        QApplication::processEvents();
    }

    void showRow(int row) { view.scrollTo(model.index(row, 0), QAbstractItemView::PositionAtTop); }
    void paint()
    {
        QPainter painter(&target);
        view.viewport()->render(&painter);
    }

    // Paints and waits until every card shown has its thumbnail.
    void decodeShown()
    {
        int started = -1;
        while (started != thumbnails.decodesStarted()) {
            started = thumbnails.decodesStarted();
            paint();
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 200)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
};

void BM_PaintScrolledGridWarm(benchmark::State& state)
{
    ensureApplication();
    Grid grid;
    grid.showRow(libraryCount / 2);
    grid.decodeShown();
    for (auto _ : state)
        grid.paint();
    state.counters["decodes"] = grid.thumbnails.decodesStarted();
}
BENCHMARK(BM_PaintScrolledGridWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each pass shows a page of cards that were never decoded: the paint asks for their decodes and
// draws placeholders.
void BM_PaintScrolledGridCold(benchmark::State& state)
{
    ensureApplication();
    Grid grid;
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid.showRow(row);
        row = (row + 40) % libraryCount;
        state.ResumeTiming();
        grid.paint();
    }
    state.counters["decodes"] = grid.thumbnails.decodesStarted();
}
BENCHMARK(BM_PaintScrolledGridCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// Thumbnails decoded at a card's size per second, by the cache's two threads.
void BM_DecodeThroughput(benchmark::State& state)
{
    ensureApplication();
    const std::vector<Screenshot*>& records = Library::shared().records;
    constexpr int batch = 400;
    const QSize box(204, 122);
    int start = 0;
    for (auto _ : state) {
        ThumbnailCache cache;
        int ready = 0;
        QObject::connect(&cache, &ThumbnailCache::thumbnailReady, [&ready] { ++ready; });
        for (int i = 0; i < batch; ++i)
            cache.pixmap(*records[(start + i) % libraryCount], box, ThumbnailCache::Fit::Inside);
        while (ready < batch)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        start += batch;
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_DecodeThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The library's search runs on every keystroke over the whole library: one query should take at
// most 10 ms over 100,000 screenshots and 50 ms over 1,000,000 on one core once their texts are
// prepared, and no size may fall off a cliff. The memory the prepared texts take is reported.
// Measured both ways: the search asked once per screenshot (BM_QueryOverLibrary), and one pass of a
// SearchIndex per query as the library grid makes it (BM_IndexQueryOverLibrary), fresh queries and
// typing, where each keystroke narrows the last one (BM_IndexTypingOverLibrary).

#include "QuilloryCore/Search/LibrarySearch.h"
#include "QuilloryCore/Search/SearchIndex.h"

#include <QDateTime>
#include <QLocale>
#include <QSize>
#include <QTimeZone>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <vector>

namespace {

struct Shot
{
    QString fileName;
    QDateTime createdAt;
    qint64 width;
    qint64 height;
};

// A capture every 97 minutes or so, as the picture folder names them.
std::vector<Shot> makeLibrary(int libraryCount, const QTimeZone& zone, qint64 firstSizeOffset)
{
    const QSize sizes[] = {{1280, 800}, {2880, 1800}, {1920, 1080}, {812, 604}, {3024, 1964}};
    QDateTime when(QDate(2024, 1, 1), QTime(8, 0), zone);
    std::vector<Shot> shots;
    for (int i = 0; i < libraryCount; ++i) {
        when = when.addSecs(97 * 60 + i % 53);
        const QSize size = sizes[i % std::size(sizes)];
        shots.push_back(
            {QStringLiteral("Quillory ") + when.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")), when,
             size.width() + firstSizeOffset, size.height()});
    }
    return shots;
}

double allocatedMiB()
{
    // Large blocks are mapped on their own, outside the arena.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

int countMatches(const QString& query, const std::vector<Shot>& shots, const QLocale& locale,
                 const QTimeZone& zone)
{
    int count = 0;
    for (const Shot& shot : shots)
        count += LibrarySearch::matches(query, shot.fileName, shot.createdAt, shot.width, shot.height, locale,
                                        zone);
    return count;
}

// Typing: each pass is a new query over the whole library, whose texts were prepared before.
void BM_QueryOverLibrary(benchmark::State& state)
{
    const QTimeZone zone("Europe/Berlin");
    const QLocale locale("de_DE");
    const std::vector<Shot> shots = makeLibrary(int(state.range(0)), zone, 0);
    const QString queries[] = {QStringLiteral("fri"), QStringLiteral("friday 9:"),
                               QStringLiteral("märz 2025"), QStringLiteral("2880x1800")};
    // Measured when the texts are first prepared: the benchmark runs more than once per size.
    static std::map<int, double> preparedMiB;
    const double before = allocatedMiB();
    countMatches(QStringLiteral("warm"), shots, locale, zone);
    preparedMiB.try_emplace(int(state.range(0)), allocatedMiB() - before);
    state.counters["preparedMiB"] = preparedMiB[int(state.range(0))];
    int pass = 0;
    for (auto _ : state) {
        const QString& query = queries[pass++ % std::size(queries)];
        benchmark::DoNotOptimize(countMatches(query, shots, locale, zone));
    }
    state.SetLabel("de_DE");
}
BENCHMARK(BM_QueryOverLibrary)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(150'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// The library's prepared texts in an index, with the memory it takes.
struct IndexedLibrary
{
    IndexedLibrary(int libraryCount, const QLocale& locale, const QTimeZone& zone)
        : shots(makeLibrary(libraryCount, zone, 0))
    {
        const double before = allocatedMiB();
        index.setContext(locale, zone);
        index.insertRows(0, libraryCount);
        index.install(SearchIndex::prepare(index.pending(0, libraryCount, recordOf())));
        preparedMiB = allocatedMiB() - before;
    }

    SearchIndex::RecordOf recordOf() const
    {
        return [this](int row) {
            const Shot& shot = shots[std::size_t(row)];
            return SearchIndex::Record{shot.fileName, shot.createdAt, shot.width, shot.height};
        };
    }

    int countMatches(const QString& query)
    {
        const std::vector<quint8>& found = index.match(query, recordOf());
        return int(std::count(found.begin(), found.end(), quint8(1)));
    }

    std::vector<Shot> shots;
    SearchIndex index;
    double preparedMiB = 0;
};

void BM_IndexQueryOverLibrary(benchmark::State& state)
{
    const QTimeZone zone("Europe/Berlin");
    const QLocale locale("de_DE");
    IndexedLibrary library(int(state.range(0)), locale, zone);
    const QString queries[] = {QStringLiteral("fri"), QStringLiteral("friday 9:"),
                               QStringLiteral("märz 2025"), QStringLiteral("2880x1800")};
    int pass = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(library.countMatches(queries[pass++ % std::size(queries)]));
    state.counters["preparedMiB"] = library.preparedMiB;
    state.SetLabel("de_DE");
}
BENCHMARK(BM_IndexQueryOverLibrary)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Typing "2025-03 fr" a key at a time, from an empty field: every keystroke after the first narrows.
void BM_IndexTypingOverLibrary(benchmark::State& state)
{
    const QTimeZone zone("Europe/Berlin");
    const QLocale locale("de_DE");
    IndexedLibrary library(int(state.range(0)), locale, zone);
    const QString typed = QStringLiteral("2025-03 fr");
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length)
            benchmark::DoNotOptimize(library.countMatches(typed.left(length)));
        library.countMatches(QString());
    }
    state.SetLabel("de_DE, 10 keystrokes and a clearing a pass");
}
BENCHMARK(BM_IndexTypingOverLibrary)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The first query after launch prepares every screenshot's text.
void BM_FirstQueryOverLibrary(benchmark::State& state)
{
    const QTimeZone zone("Europe/Berlin");
    const QLocale locale("de_DE");
    // Each pass gets screenshots of sizes no earlier pass had, so none of their texts is prepared.
    static qint64 generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Shot> shots = makeLibrary(int(state.range(0)), zone, ++generation);
        state.ResumeTiming();
        benchmark::DoNotOptimize(countMatches(QStringLiteral("fri"), shots, locale, zone));
    }
    state.SetLabel("de_DE");
}
BENCHMARK(BM_FirstQueryOverLibrary)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

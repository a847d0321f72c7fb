// The library's search runs on every keystroke over the whole library: one query should take at
// most 10 ms over 100,000 screenshots and 20 ms over 1,000,000 on one core once their texts are
// prepared, and no size may fall off a cliff. The memory the prepared texts take is reported.

#include "QuilloryCore/Search/LibrarySearch.h"

#include <QDateTime>
#include <QLocale>
#include <QSize>
#include <QTimeZone>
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
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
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

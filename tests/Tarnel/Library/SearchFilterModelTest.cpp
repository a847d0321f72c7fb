/*
 * Checks a search filter stacked on a ScreenshotListModel, which in turn reads records from a
 * temporary library store. Each test fills the store before it builds the list and the filter,
 * then sets queries and compares the visible rows with the records the query should find. The
 * later tests also change, add and remove records under a live query, and count how many signals a
 * large change takes. New and removed records reach the rows through the event loop, whereas a
 * changed width is expected to show at once.
 */
#include "Tarnel/Library/SearchFilterModel.h"

#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Library/ScreenshotListModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class SearchFilterModelTest : public ::testing::Test
{
protected:
    Screenshot* add(const QDateTime& createdAt, qint64 width, const QString& name)
    {
        // The height is fixed at 900, so records differ only in creation time, width and file
        // name, and a query can be aimed at one of the three.
        return library.add({.createdAt = createdAt,
                            .filePath = library.folder.filePath(name + QStringLiteral(".png")),
                            .originalWidth = width,
                            .originalHeight = 900});
    }

    LibraryTestStore library;
};

} // namespace

TEST_F(SearchFilterModelTest, KeepsTheRecordsTheQueryFindsInOrder)
{
    // The records stand newest first, the order in which the rows are expected. "1440 2025-03"
    // must match on both words: the June record has the width but not the month, the narrow one
    // the month but not the width, so one record is left.
    Screenshot* wideMarch = add(utc(2025, 3, 7, 9, 15), 1440, QStringLiteral("Quillory one"));
    Screenshot* narrowMarch = add(utc(2025, 3, 6, 9, 15), 800, QStringLiteral("Quillory two"));
    Screenshot* wideJune = add(utc(2024, 6, 6, 9, 15), 1440, QStringLiteral("Quillory three"));
    ScreenshotListModel list(library.context(), library.thumbnails);
    SearchFilterModel search;
    search.setSourceModel(&list);
    // The tester stays attached through all the queries, so it checks the model's consistency at
    // each change of rows as well as at the start.
    QAbstractItemModelTester tester(&search);

    const std::vector<std::pair<QString, std::vector<Screenshot*>>> expected = {
        {QString(), {wideMarch, narrowMarch, wideJune}},
        {QStringLiteral("   "), {wideMarch, narrowMarch, wideJune}},
        {QStringLiteral("1440"), {wideMarch, wideJune}},
        {QStringLiteral("1440 2025-03"), {wideMarch}},
        {QStringLiteral("TWO"), {narrowMarch}},
        {QStringLiteral("zzz"), {}},
    };
    // One filter serves all the queries, so each starts from the rows the previous one left: "zzz"
    // has to empty a model that still shows the match for "TWO".
    for (const auto& [query, records] : expected) {
        SCOPED_TRACE(query.toStdString());
        search.setQuery(query);
        EXPECT_EQ(rowsOf(search), records);
    }
}

TEST_F(SearchFilterModelTest, PreparesTextsAwayFromTheGuiThreadAndFollowsChanges)
{
    Screenshot* record = add(utc(2025, 3, 7, 9, 15), 1440, QStringLiteral("Quillory one"));
    ScreenshotListModel list(library.context(), library.thumbnails);
    SearchFilterModel search;
    search.setSourceModel(&list);
    search.preparation().waitForFinished();
    search.setQuery(QStringLiteral("1440"));
    ASSERT_EQ(rowsOf(search), std::vector{record});

    // No event loop turn runs between the change and the check, so the filter has to drop the row
    // within the setter's call. The new record below does need the event loop before the list
    // takes it in.
    record->setOriginalWidth(1280);
    EXPECT_TRUE(rowsOf(search).empty());
    Screenshot* added = add(utc(2025, 3, 8), 1440, QStringLiteral("Quillory new"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(search), std::vector{added});
    search.preparation().waitForFinished();
}

namespace {

// Every signal that tells of rows entering or leaving, and the rows they name.
struct RowSignals
{
    // The lambdas capture this, and the connections belong to the context member, so they end
    // together with the counters they write to.
    explicit RowSignals(const QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                         [this](const QModelIndex&, int first, int last) { count(first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context,
                         [this](const QModelIndex&, int first, int last) { count(first, last); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context, [this] { ++signalCount; });
    }

    void count(int first, int last)
    {
        ++signalCount;
        // Both ends are inclusive: rows 4 to 6 name 6 - 4 + 1 = 3 rows. A reset carries no range
        // and adds to signalCount only.
        rowsNamed += last - first + 1;
    }

    QObject context;
    int signalCount = 0;
    int rowsNamed = 0;
};

} // namespace

// A query that hides three records in four, and its clearing, over 100,000 records: the rows come
// and go in a few signals (a view's work per signal grows with its rows), not one per run.
TEST_F(SearchFilterModelTest, TellsScatteredChangesInFewSignals)
{
    constexpr int records = 100'000;
    // One creation time: its dates are formatted once.
    const QDateTime created = utc(2025, 3, 28, 18, 40);
    // Records 0, 4, 8 and so on are 1440 wide, so 25,000 match "1440x900" and the others fall into
    // 25,000 groups of three between them. One signal per group would far exceed the limit checked
    // below.
    for (int i = 0; i < records; ++i)
        library.context().insert(new Screenshot(
            Screenshot::Fields{.createdAt = created,
                               .filePath = library.folder.filePath(QStringLiteral("Quillory %1.png").arg(i)),
                               .originalWidth = i % 4 == 0 ? 1440 : 1280,
                               .originalHeight = 900}));
    ScreenshotListModel list(library.context(), library.thumbnails);
    SearchFilterModel search;
    search.setSourceModel(&list);

    for (const auto& [query, shown] :
         {std::pair{QStringLiteral("1440x900"), records / 4}, {QString(), records}}) {
        SCOPED_TRACE(query.toStdString());
        // It is built before the query is set, and anew for each query, so the counts cover that
        // one change alone.
        RowSignals told(search);
        search.setQuery(query);
        EXPECT_EQ(search.rowCount(), shown);
        EXPECT_LE(told.signalCount, 8);
        // Each change hides or shows 75,000 rows. Removing all 100,000 and inserting the 25,000
        // matches again would name 125,000 and fail here.
        EXPECT_LE(told.rowsNamed, records);
    }
    search.preparation().waitForFinished();
}

// Records added, removed and changed under a query: the rows stay those the query finds, in order,
// told one contiguous run at a time.
TEST_F(SearchFilterModelTest, FollowsTheListUnderAQuery)
{
    std::vector<Screenshot*> all;
    // all[0] is from 20 March and all[11] from 9 March, so the index follows the newest-first
    // order. Records 0, 3, 6 and 9 are the 1440 wide ones.
    for (int i = 0; i < 12; ++i)
        all.push_back(
            add(utc(2025, 3, 20 - i, 9, 15), i % 3 == 0 ? 1440 : 800, QStringLiteral("Shot %1").arg(i)));
    ScreenshotListModel list(library.context(), library.thumbnails);
    SearchFilterModel search;
    search.setSourceModel(&list);
    QAbstractItemModelTester tester(&search);
    // The expectation is worked out again from the list at each call, so it takes its order and
    // its current records from there.
    const auto expected = [&] {
        std::vector<Screenshot*> rows;
        for (Screenshot* record : rowsOf(list)) {
            if (record->originalWidth() == 1440)
                rows.push_back(record);
        }
        return rows;
    };
    search.setQuery(QStringLiteral("1440"));
    EXPECT_EQ(rowsOf(search), expected());

    all[1]->setOriginalWidth(1440);
    all[0]->setOriginalWidth(900);
    EXPECT_EQ(rowsOf(search), expected());
    // The first lands above all the rows. The second, from noon on 14 March, falls between all[5]
    // (15 March) and all[6] (14 March, 9:15), and the third sits beside it but stays hidden.
    add(utc(2025, 3, 30), 1440, QStringLiteral("Newest"));
    add(utc(2025, 3, 14, 12), 1440, QStringLiteral("Between"));
    add(utc(2025, 3, 14, 13), 800, QStringLiteral("Hidden"));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(search), expected());
    // Two of these are shown and two hidden, and the "Between" record lies in their midst and
    // stays, so the removed rows are not one unbroken run.
    for (Screenshot* record : {all[3], all[4], all[5], all[6]})
        library.context().remove(record);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(search), expected());
    // The second query replaces the first before any check, so the rows must be those of the last
    // one.
    search.setQuery(QStringLiteral("14"));
    search.setQuery(QStringLiteral("1440x9"));
    EXPECT_EQ(rowsOf(search), expected());
    search.preparation().waitForFinished();
}

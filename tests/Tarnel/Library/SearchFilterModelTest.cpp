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
    Screenshot* wideMarch = add(utc(2025, 3, 7, 9, 15), 1440, QStringLiteral("Quillory one"));
    Screenshot* narrowMarch = add(utc(2025, 3, 6, 9, 15), 800, QStringLiteral("Quillory two"));
    Screenshot* wideJune = add(utc(2024, 6, 6, 9, 15), 1440, QStringLiteral("Quillory three"));
    ScreenshotListModel list(library.context(), library.thumbnails);
    SearchFilterModel search;
    search.setSourceModel(&list);
    QAbstractItemModelTester tester(&search);

    const std::vector<std::pair<QString, std::vector<Screenshot*>>> expected = {
        {QString(), {wideMarch, narrowMarch, wideJune}},
        {QStringLiteral("   "), {wideMarch, narrowMarch, wideJune}},
        {QStringLiteral("1440"), {wideMarch, wideJune}},
        {QStringLiteral("1440 2025-03"), {wideMarch}},
        {QStringLiteral("TWO"), {narrowMarch}},
        {QStringLiteral("zzz"), {}},
    };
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

    record->setOriginalWidth(1280);
    EXPECT_TRUE(rowsOf(search).empty());
    Screenshot* added = add(utc(2025, 3, 8), 1440, QStringLiteral("Quillory new"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(search), std::vector{added});
    search.preparation().waitForFinished();
}

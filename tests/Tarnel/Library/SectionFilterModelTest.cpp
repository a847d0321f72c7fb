/*
 * Checks which records each library section shows, and when a record moves in or out of one. A
 * filter over the list model is given records of known age and flags, and its rows are compared
 * with the expected ones. Rows change for three reasons here: another section is chosen, a
 * record's flag changes, or a record grows too old for the Recent section. The last is driven by a
 * timer inside the filter, so those tests run the real event loop.
 */
#include "Tarnel/Library/SectionFilterModel.h"

#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Library/ScreenshotListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SectionFilterModelTest : public ::testing::Test
{
protected:
    // Taken once per test, so the ages of its records are exact relative to one another, while the
    // filter's own clock runs on from here.
    QDateTime now = QDateTime::currentDateTimeUtc();
    LibraryTestStore library;
};

} // namespace

TEST_F(SectionFilterModelTest, EachSectionShowsItsRecordsNewestFirst)
{
    // The trashed record is the newest and a favourite, yet it may appear in Trash alone. The
    // 30-day-old favourite shows that Favorites has no age limit.
    Screenshot* recent = library.add({.createdAt = now.addSecs(-60)});
    Screenshot* recentFavorite = library.add({.createdAt = now.addSecs(-120), .isFavorite = true});
    Screenshot* oldFavorite = library.add({.createdAt = now.addDays(-30), .isFavorite = true});
    Screenshot* old = library.add({.createdAt = now.addDays(-40)});
    Screenshot* trashed = library.add({.createdAt = now.addSecs(-30), .isFavorite = true, .isTrashed = true});
    ScreenshotListModel list(library.context(), library.thumbnails);
    SectionFilterModel section;
    section.setSourceModel(&list);
    QAbstractItemModelTester tester(&section);

    const std::vector<std::pair<LibrarySection, std::vector<Screenshot*>>> expected = {
        {LibrarySection::All, {recent, recentFavorite, oldFavorite, old}},
        {LibrarySection::Recent, {recent, recentFavorite}},
        {LibrarySection::Favorites, {recentFavorite, oldFavorite}},
        {LibrarySection::Trash, {trashed}},
    };
    for (const auto& [shown, records] : expected) {
        SCOPED_TRACE(rawValue(shown).toStdString());
        section.setSection(shown);
        EXPECT_EQ(rowsOf(section), records);
    }
}

TEST_F(SectionFilterModelTest, ARecordWhoseFlagChangesLeavesOrJoinsTheSection)
{
    Screenshot* record = library.add({.createdAt = now});
    ScreenshotListModel list(library.context(), library.thumbnails);
    SectionFilterModel favorites(LibrarySection::Favorites);
    favorites.setSourceModel(&list);
    QAbstractItemModelTester tester(&favorites);

    record->setIsFavorite(true);
    EXPECT_EQ(rowsOf(favorites), std::vector{record});
    // The record is still a favourite; being trashed is enough to take it out of the section.
    record->setIsTrashed(true);
    EXPECT_EQ(rowsOf(favorites), std::vector<Screenshot*>{});
}

TEST_F(SectionFilterModelTest, ARecordLeavesLastSevenDaysWhenItTurns604800SecondsOld)
{
    // This one is exactly 604,800 seconds old at the start, so it is already out at the first
    // look: the limit itself does not count as recent.
    library.add({.createdAt = now.addSecs(-recentSectionSeconds)});
    // Two seconds short of a week: room for a loaded machine to get to the first look.
    Screenshot* leaving = library.add({.createdAt = now.addSecs(-recentSectionSeconds + 2)});
    Screenshot* staying = library.add({.createdAt = now.addSecs(-60)});
    ScreenshotListModel list(library.context(), library.thumbnails);
    SectionFilterModel recent(LibrarySection::Recent);
    recent.setSourceModel(&list);
    QSignalSpy removed(&recent, &QAbstractItemModel::rowsRemoved);

    EXPECT_EQ(rowsOf(recent), (std::vector{staying, leaving}));

    // The event loop itself is under test: the filter runs again when the record turns a week old.
    ASSERT_TRUE(QTest::qWaitFor([&] { return removed.count() == 1; }, 10000));
    // The row must not go early: by the time it has left, the record's full week has to be over.
    EXPECT_GE(QDateTime::currentDateTimeUtc(), leaving->createdAt().addSecs(recentSectionSeconds));
    EXPECT_EQ(rowsOf(recent), std::vector{staying});
    const auto* ageing = recent.findChild<QTimer*>(QStringLiteral("ageingTimer"));
    // A turn of the event loop gives the timer the chance to be set for the next record due.
    QTest::qWait(0);
    // The staying record was 60 seconds old at the start, so it has about 604,740 seconds left.
    // The bound of 604,680, in milliseconds, leaves a minute for the time the test itself takes.
    EXPECT_GT(ageing->remainingTime(), (recentSectionSeconds - 120) * 1000);
}

TEST_F(SectionFilterModelTest, OnlyLastSevenDaysWaitsForARecordToAge)
{
    library.add({.createdAt = now});
    ScreenshotListModel list(library.context(), library.thumbnails);
    SectionFilterModel section(LibrarySection::Recent);
    section.setSourceModel(&list);
    const auto* ageing = section.findChild<QTimer*>(QStringLiteral("ageingTimer"));
    QTest::qWait(0);
    // The timer has to be running first, or finding it stopped after the change of section would
    // prove nothing.
    ASSERT_TRUE(ageing->isActive());

    // This section holds records of any age, so there is no moment to wait for.
    section.setSection(LibrarySection::All);
    QTest::qWait(0);

    EXPECT_FALSE(ageing->isActive());
}

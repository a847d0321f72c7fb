/*
 * Checks the sidebar sections and which screenshots belong to each. Membership depends on the age,
 * the favourite mark and the trash mark of a screenshot, so a table runs through their
 * combinations and asks every section about each row. The current time is passed in, which lets
 * the rows sit exactly on the edge of the week.
 */
#include "Tarnel/Shared/LibrarySection.h"

#include "Support/RawEnumCases.h"
#include "Tarnel/Storage/Screenshot.h"

#include <array>
#include <gtest/gtest.h>

namespace {

const QDateTime now = QDateTime(QDate(2025, 3, 7), QTime(9, 15, 2), Qt::UTC);
// 7 * 24 * 60 * 60 seconds.
constexpr qint64 week = 604800;

} // namespace

TEST(LibrarySection, CasesInSidebarOrderWithTitlesAndSymbols)
{
    expectCasesInOrder<LibrarySection>({
        {LibrarySection::All, "all", "All Screenshots"},
        {LibrarySection::Recent, "recent", "Last 7 Days"},
        {LibrarySection::Favorites, "favorites", "Favorites"},
        {LibrarySection::Trash, "trash", "Trash"},
    });
    // Raw values are case-sensitive: "trash" is one, "Trash" is not.
    EXPECT_EQ(fromRawValue<LibrarySection>(u"Trash"), std::nullopt);
    const std::array<const char*, 4> symbols = {"photo.on.rectangle", "clock", "star", "trash"};
    // The enum value is the index, so the symbols must stand in the order of the cases.
    for (const LibrarySection section : allCases<LibrarySection>())
        EXPECT_EQ(symbol(section).toStdString(), symbols[std::size_t(section)]);
}

TEST(LibrarySection, MembershipBySection)
{
    struct Row
    {
        const char* record;
        qint64 ageInSeconds;
        bool isFavorite;
        bool isTrashed;
        // all, recent, favorites, trash
        std::array<bool, 4> included;
    };
    // The week excludes its end: an age of 604799 seconds is recent, 604800 is not. Trashed
    // screenshots belong to the trash alone, even when new or favourite.
    const Row rows[] = {
        {"new", 0, false, false, {true, true, false, false}},
        {"just inside the week", week - 1, false, false, {true, true, false, false}},
        {"exactly a week old", week, false, false, {true, false, false, false}},
        {"old favourite", 2 * week, true, false, {true, false, true, false}},
        {"new favourite", 10, true, false, {true, true, true, false}},
        {"trashed new favourite", 10, true, true, {false, false, false, true}},
        {"trashed old", 2 * week, false, true, {false, false, false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        const Screenshot screenshot(Screenshot::Fields{.createdAt = now.addSecs(-row.ageInSeconds),
                                                       .isFavorite = row.isFavorite,
                                                       .isTrashed = row.isTrashed});
        for (std::size_t i = 0; i < row.included.size(); ++i) {
            // The columns of `included` follow the order of allCases().
            const LibrarySection section = allCases<LibrarySection>()[i];
            EXPECT_EQ(includes(section, screenshot, now), row.included[i]) << rawValue(section).toStdString();
        }
    }
}

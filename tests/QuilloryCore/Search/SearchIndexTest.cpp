#include "QuilloryCore/Search/SearchIndex.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

const QTimeZone berlin("Europe/Berlin");
const QLocale english("en_US");
const QLocale german("de_DE");

// A small library searched through an index, checked row by row against the search's own verdict.
class SearchIndexTest : public ::testing::Test
{
protected:
    SearchIndexTest()
    {
        for (int i = 0; i < 40; ++i)
            records.push_back({QStringLiteral("Shot %1").arg(i),
                               QDateTime(QDate(2025, 3, 1), QTime(9, 15), berlin).addDays(i * 9),
                               1000 + i % 4, 800});
        // A name whose characters take two code units keeps its words out of the blocks.
        records[5].fileName = QStringLiteral("𝒜lpha 🇩🇪 x");
        index.setContext(english, berlin);
        index.insertRows(0, int(records.size()));
    }

    SearchIndex::RecordOf recordOf() const
    {
        return [this](int row) { return records[std::size_t(row)]; };
    }

    std::vector<int> found(const QString& query, const QLocale& locale = english)
    {
        index.setContext(locale, berlin);
        const std::vector<quint8>& flags = index.match(query, recordOf());
        std::vector<int> rows;
        for (int row = 0; row < int(flags.size()); ++row) {
            if (flags[std::size_t(row)])
                rows.push_back(row);
        }
        return rows;
    }

    std::vector<int> expected(const QString& query, const QLocale& locale = english) const
    {
        std::vector<int> rows;
        for (int row = 0; row < int(records.size()); ++row) {
            const SearchIndex::Record& record = records[std::size_t(row)];
            if (LibrarySearch::matches(query, record.fileName, record.createdAt, record.width, record.height,
                                       locale, berlin))
                rows.push_back(row);
        }
        return rows;
    }

    void expectAgreement(const QStringList& typed, const QLocale& locale = english)
    {
        for (const QString& query : typed) {
            SCOPED_TRACE(query.toStdString());
            EXPECT_EQ(found(query, locale), expected(query, locale));
        }
    }

    std::vector<SearchIndex::Record> records;
    SearchIndex index;
};

} // namespace

// Typing narrows each query, deleting widens it again, and unrelated queries start afresh.
TEST_F(SearchIndexTest, AgreesWithTheSearchWhileTypingAndDeleting)
{
    expectAgreement({"1",      "10",      "100",           "1002",    "1002x", "1002x8", "1002x80",
                     "1002 m", "1002 ma", "1002 mar",      "1002 ma", "1002",  "",       "   ",
                     "sh",     "shot 1",  "shot 1 friday", "𝒜",       "𝒜l",    "🇩🇪x",    "zzz",
                     "2025-0", "2025-04", "2025-0",        "ALPHA"});
    expectAgreement({"m", "mä", "märz", "mär 2025"}, german);
}

TEST_F(SearchIndexTest, FollowsRowsAddedRemovedAndChanged)
{
    expectAgreement({"1001", "1001x800"});

    // Rows added after a query are tested against it when asked for.
    records.insert(records.begin() + 3, 2, {QStringLiteral("Added"), records[0].createdAt, 1001, 800});
    index.insertRows(3, 2);
    const std::vector<quint8>& added = index.matchRows(3, 2, recordOf());
    EXPECT_TRUE(added[3] && added[4]);
    records.erase(records.begin() + 10, records.begin() + 20);
    index.removeRows(10, 10);
    expectAgreement({"1001x800", "added"});

    // An assignment that leaves the searched fields keeps the text; one that changes them does not.
    EXPECT_FALSE(index.changeRow(0, records[0]));
    records[0].width = 4321;
    EXPECT_TRUE(index.changeRow(0, records[0]));
    EXPECT_FALSE(index.matchRows(0, 1, recordOf())[0]);
    expectAgreement({"4321", "added 1001", "1001x800"});
}

TEST_F(SearchIndexTest, InstallsOnlyTextsStillWanted)
{
    SearchIndex::Pending pending = index.pending(0, int(records.size()), recordOf());
    ASSERT_EQ(pending.entries.size(), records.size());

    // Meanwhile the first row changes and the last ones go: their texts are not installed.
    records[0].fileName = QStringLiteral("Renamed");
    index.changeRow(0, records[0]);
    records.resize(30);
    index.removeRows(30, 10);
    index.install(SearchIndex::prepare(pending));
    for (int row = 1; row < 30; ++row)
        EXPECT_TRUE(index.isPrepared(row)) << row;
    EXPECT_FALSE(index.isPrepared(0));
    expectAgreement({"renamed", "shot", "shot 3"});

    // Texts made in another language are not installed either.
    SearchIndex::Pending english = index.pending(0, 30, recordOf());
    index.setContext(german, berlin);
    index.install(SearchIndex::prepare(english));
    EXPECT_FALSE(index.isPrepared(1));
    expectAgreement({"märz", "mar"}, german);
}

// Many rows going and coming leave most of the memory to the rows in use, in their order.
TEST_F(SearchIndexTest, KeepsAgreeingAcrossCompaction)
{
    for (int round = 0; round < 30; ++round) {
        found(QStringLiteral("shot"));
        records.erase(records.begin(), records.begin() + 20);
        index.removeRows(0, 20);
        for (int i = 0; i < 20; ++i)
            records.push_back({QStringLiteral("Round %1 shot %2").arg(round).arg(i),
                               QDateTime(QDate(2024, 1, 1), QTime(8, 0), berlin).addDays(round), 2000 + i,
                               1000});
        index.insertRows(int(records.size()) - 20, 20);
    }
    expectAgreement({"round 29", "round 2", "2024-01-30", "shot 7", "2019"});
}

// A section large enough to be searched in ranges on several threads, with rows whose texts are
// made beforehand and rows left for the query to make, finds exactly what the search finds row by
// row, in the same rows, while typing narrows the query and after it is cleared.
TEST(SearchIndexRangesTest, AgreesWithTheSearchRowByRow)
{
    const QString names[] = {QStringLiteral("Shot"), QStringLiteral("Café Ünïcode"), QString(),
                             QStringLiteral("𝒜lpha 🇩🇪"), QStringLiteral("Résumé-draft")};
    std::vector<SearchIndex::Record> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back({names[i % 5] + QStringLiteral(" %1").arg(i % 7),
                           QDateTime(QDate(2024, 11, 3), QTime(7, 5), berlin).addSecs(qint64(i) * 97 * 60),
                           1000 + i % 3, 800});
    const auto recordOf = [&records](int row) { return records[std::size_t(row)]; };
    SearchIndex index(100);
    index.setContext(german, berlin);
    index.insertRows(0, int(records.size()));
    for (int first = 0; first < int(records.size()); first += 150)
        index.install(SearchIndex::prepare(index.pending(first, 50, recordOf)));

    for (const QString query :
         {"2",       "20",           "2025",   "2025-0",  "2025-01", "mär", "märz", "märz 2025",
          "",        "cafe",         "café 3", "UNICODE", "𝒜",       "𝒜l",  "🇩🇪",   "resume-d",
          "1002 fr", "1002 freitag", "   ",    "zzz",     "7:05",    "sh 4"}) {
        SCOPED_TRACE(query.toStdString());
        const std::vector<quint8>& found = index.match(query, recordOf);
        ASSERT_EQ(found.size(), records.size());
        for (std::size_t row = 0; row < records.size(); ++row) {
            const SearchIndex::Record& record = records[row];
            ASSERT_EQ(bool(found[row]), LibrarySearch::matches(query, record.fileName, record.createdAt,
                                                               record.width, record.height, german, berlin))
                << row;
        }
    }
}

/*
 * Checks a free-text search over screenshots by file name, creation time and pixel size, read in a
 * given locale and time zone. Most tests ask through one helper whose shot stays the same, so a
 * verdict depends on the query and whichever of locale, zone or name a test varies. Others look at
 * the steps beneath: the joined text of searchable forms, the folding that drops case, accents and
 * whitespace, and the offsets where words begin. The last test walks a changing list of records,
 * where a text kept from an earlier call would give a wrong answer.
 */
#include "QuilloryCore/Search/LibrarySearch.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

const QTimeZone berlin("Europe/Berlin");
const QLocale english("en_US");
const QLocale german("de_DE");
// Friday, 7 March 2025, 09:15 in Berlin.
const QDateTime createdAt(QDate(2025, 3, 7), QTime(9, 15, 42), berlin);

bool matchesShot(QStringView query, const QLocale& locale = english, const QTimeZone& zone = berlin,
                 QStringView fileName = u"Notes")
{
    return LibrarySearch::matches(query.toString(), fileName.toString(), createdAt, 1280, 800, locale, zone);
}

} // namespace

TEST(LibrarySearch, EmptyQueryMatchesEverything)
{
    // A blank query holds no token that could fail. The last one includes a no-break space, which
    // has to count as whitespace too.
    for (const QStringView query : {u"", u"   ", u" \t\n\u00a0"})
        EXPECT_TRUE(matchesShot(query)) << query.toUtf8().constData();
}

TEST(LibrarySearch, FindsDateTimeAndSizeAtWordStarts)
{
    struct Case
    {
        QStringView query;
        bool expected;
    };
    // A match has to begin at a word start but may run on across dropped whitespace, so "7mar" is
    // found in "7 Mar 2025" while "ar" is not found. "800" matches through the form "1280 × 800",
    // yet "x800" would have to begin inside "1280x800".
    const Case cases[] = {
        {u"mar", true},      {u"MARCH", true},      {u"mär", true},      {u"7mar", true},
        {u"2025-03", true},  {u"2025-03-07", true}, {u"09:15", true},    {u"9:15", true},
        {u"15", true},       {u"9:15am", true},     {u"friday", true},   {u"fri", true},
        {u"1280x800", true}, {u"1280", true},       {u"800", true},      {u"notes", true},
        {u"ar", false},      {u"x800", false},      {u"2025-04", false}, {u"saturday", false},
        {u"10:15", false},   {u"otes", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesShot(c.query), c.expected) << c.query.toUtf8().constData();
}

TEST(LibrarySearch, EveryTokenIsRequiredInAnyOrder)
{
    EXPECT_TRUE(matchesShot(u"mar 2025"));
    EXPECT_TRUE(matchesShot(u"2025  mar"));
    EXPECT_TRUE(matchesShot(u"friday 1280x800 notes"));
    // "mar" alone would match here; the year makes the whole query fail.
    EXPECT_FALSE(matchesShot(u"mar 2024"));
    EXPECT_FALSE(matchesShot(u"notes saturday"));
}

TEST(LibrarySearch, FileNameWordsIgnoreCaseAndAccents)
{
    const QStringView fileName = u"Café Résumé (2)";
    for (const QStringView query : {u"cafe", u"CAFÉ", u"resume", u"RÉSUMÉ café", u"2"})
        EXPECT_TRUE(matchesShot(query, english, berlin, fileName)) << query.toUtf8().constData();
    // "cafe 3" fails on its second token: the month is written "03", so no word starts with 3.
    for (const QStringView query : {u"afe", u"sume", u"cafe 3"})
        EXPECT_FALSE(matchesShot(query, english, berlin, fileName)) << query.toUtf8().constData();
}

TEST(LibrarySearch, OtherLanguageAlsoFindsEnglishForms)
{
    for (const QStringView query : {u"freitag", u"friday", u"märz", u"MARZ", u"march", u"09:15"})
        EXPECT_TRUE(matchesShot(query, german)) << query.toUtf8().constData();
    // English forms are added to German ones, but not the other way round.
    EXPECT_FALSE(matchesShot(u"freitag", english));
}

TEST(LibrarySearch, TimesAreInTheGivenZone)
{
    const QTimeZone newYork("America/New_York");
    // On 7 March 2025 neither zone is on summer time: 09:15 in Berlin is 08:15 UTC and 03:15 in
    // New York.
    EXPECT_FALSE(matchesShot(u"09:15", english, newYork));
    EXPECT_TRUE(matchesShot(u"03:15", english, newYork));
    EXPECT_TRUE(matchesShot(u"08:15", english, QTimeZone::utc()));
    EXPECT_TRUE(matchesShot(u"09:15", english, berlin));
}

TEST(LibrarySearch, SearchableTextHasEveryForm)
{
    const QString text =
        LibrarySearch::searchableText(QStringLiteral("Notes"), createdAt, 1280, 800, english, berlin);

    // ICU puts a narrow no-break space before "AM".
    EXPECT_EQ(QString(text).replace(QChar(0x202f), u' '),
              QStringLiteral("Notes | 1280x800 | 1280 × 800 | Mar 7, 9:15 AM"
                             " | 7 Mar 2025 | March 7 | Friday | 2025-03-07 | 9:15 AM | 09:15"
                             " | 7 Mar 2025 | March 7 | Friday | 2025-03-07 | 9:15 AM | 09:15"));
    const QString posix =
        LibrarySearch::searchableText(QStringLiteral("Notes"), createdAt, 1280, 800, QLocale::c(), berlin);
    // The English text above has 16 parts: four for name, sizes and short date, then six date
    // forms twice. Ten parts mean the C locale gets those six once.
    EXPECT_EQ(posix.split(QStringLiteral(" | ")).size(), 10);
}

TEST(LibrarySearch, WordStartsFollowWhitespaceAndSeparators)
{
    const LibrarySearch::Words words = LibrarySearch::wordStarts(QStringLiteral("Héllo  wörld:9.x×(y)"));

    EXPECT_EQ(words.text, QStringLiteral("helloworld:9.x×(y)"));
    // Offsets count in the folded text without spaces: "world" starts at 5, and 9, x, ( and y
    // start words because each follows a separator.
    EXPECT_EQ(words.starts, (std::vector<int>{0, 5, 11, 13, 15, 16}));
}

TEST(LibrarySearch, WordStartsCountUserPerceivedCharacters)
{
    const LibrarySearch::Words words = LibrarySearch::wordStarts(QStringLiteral("🇩🇪 x"));

    // The flag takes four UTF-16 code units, so x lies at unit 4 but is character 1. Starts are
    // character numbers, and boundaries turn them into code unit offsets.
    EXPECT_EQ(words.boundaries, (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(words.starts, (std::vector<int>{0, 1}));
    EXPECT_TRUE(LibrarySearch::matches(QStringLiteral("🇩🇪x"), QStringLiteral("🇩🇪 x"), createdAt, 1, 1,
                                       english, berlin));
}

TEST(LibrarySearch, CompactFoldsAndDropsWhitespace)
{
    // The full-width D folds to a plain "d", and both kinds of no-break space go.
    EXPECT_EQ(LibrarySearch::compact(QStringLiteral(" Ä b\u00a0c\n\u202fＤ")), QStringLiteral("abcd"));
}

// The kept texts must follow every change of a record, however the library is walked: in the
// same order as before, in another order, with records left out or new ones in between.
TEST(LibrarySearch, KeptTextsFollowChangedRecordsInAnyOrder)
{
    struct Record
    {
        QString fileName;
        QDateTime createdAt;
        qint64 width;
    };
    std::vector<Record> library;
    for (int i = 0; i < 50; ++i)
        library.push_back({QStringLiteral("Shot %1").arg(i), createdAt.addDays(i), 1000 + i});
    // Asks about the records one after another by index, so repeated calls walk the library in the
    // same order until the test rearranges it.
    const auto matching = [&](const QString& query, const QLocale& locale = english) {
        std::vector<int> found;
        for (int i = 0; i < int(library.size()); ++i) {
            if (LibrarySearch::matches(query, library[i].fileName, library[i].createdAt, library[i].width,
                                       800, locale, berlin))
                found.push_back(i);
        }
        return found;
    };

    EXPECT_EQ(matching(QStringLiteral("1007x800")), std::vector<int>{7});
    // One field changes in each of three neighbouring records, so a text kept despite a change of
    // width, name or date shows up separately.
    library[7].width = 2000;
    library[8].fileName = QStringLiteral("Renamed");
    library[9].createdAt = createdAt.addYears(3);
    EXPECT_EQ(matching(QStringLiteral("1007x800")), std::vector<int>{});
    EXPECT_EQ(matching(QStringLiteral("2000x800")), std::vector<int>{7});
    EXPECT_EQ(matching(QStringLiteral("renamed")), std::vector<int>{8});
    EXPECT_EQ(matching(QStringLiteral("2028")), std::vector<int>{9});

    // Record 8 moves to 41 by the reversal, to 31 by the erasure and to 32 by the insertion;
    // record 9 ends at 31 the same way.
    std::reverse(library.begin(), library.end());
    library.erase(library.begin() + 10, library.begin() + 20);
    library.insert(library.begin() + 5, {QStringLiteral("Inserted"), createdAt, 1});
    EXPECT_EQ(matching(QStringLiteral("renamed")), std::vector<int>{32});
    EXPECT_EQ(matching(QStringLiteral("inserted 1x800")), std::vector<int>{5});
    EXPECT_EQ(matching(QStringLiteral("inserted")), std::vector<int>{5});
    // Switching the language between two walks of unchanged records must also renew the texts.
    EXPECT_EQ(matching(QStringLiteral("märz 2028"), german), std::vector<int>{31});
    EXPECT_EQ(matching(QStringLiteral("march 2028"), english), std::vector<int>{31});
}

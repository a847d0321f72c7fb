#pragma once

// The searchable texts of a list of screenshots (a library section, in its order), prepared once and
// laid out one after the other in one block of memory, so that a keystroke's query is one pass
// front to back over them (in a large section, a few consecutive stretches of it read by threads at
// once). When the new query only narrows the last one (it extends a token, or
// adds one), only the rows the last one found are tested again.
//
// Preparing a text (formatting the dates in several forms) costs far more than matching it, so the
// owner hands the rows it adds to prepare() on another thread and install()s the result; a row
// still unprepared when a query comes is prepared then. Rows are known by their place only: the
// owner tells of every row added, removed or changed, and gives a row's record when asked. The
// index itself is used on its owner's thread only (its passes borrow the global thread pool);
// prepare() is safe on any.

#include "QuilloryCore/Search/LibrarySearch.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <vector>

class SearchIndex
{
public:
    struct Record
    {
        QString fileName;
        QDateTime createdAt;
        qint64 width = 0;
        qint64 height = 0;
    };
    using RecordOf = std::function<Record(int row)>;

    // Rows whose texts are still to be made, taken on the owner's thread.
    struct Pending
    {
        quint64 context = 0;
        QLocale locale;
        QTimeZone timeZone;
        std::vector<quint32> entries;
        std::vector<Record> records;
    };

    // Their texts, made anywhere, for install(): each entry's block, or its place among `others`
    // for a text that does not fit one.
    struct Prepared
    {
        quint64 context = 0;
        std::vector<quint32> entries;
        std::vector<quint32> places;
        std::vector<char16_t> blocks;
        std::vector<LibrarySearch::Words> others;
    };

    // A query's pass is split among threads in ranges of at least `minimumRowsPerRange` rows: a
    // smaller section is searched on the owner's thread alone, where waking helpers would cost more
    // than they save.
    explicit SearchIndex(int minimumRowsPerRange = 16384);

    // The locale and time zone the texts are made in; a change drops every text made.
    void setContext(const QLocale& locale, const QTimeZone& timeZone);

    int rowCount() const { return int(m_rowEntries.size()); }
    void insertRows(int row, int count);
    void removeRows(int row, int count);
    void resetRows(int count);
    // The row's record was assigned to: when a searched field changed, its text is made again.
    // Returns whether one did.
    bool changeRow(int row, const Record& record);

    // The rows from `first` on, `count` of them, whose texts are not made yet.
    Pending pending(int first, int count, const RecordOf& recordOf);
    static Prepared prepare(const Pending& pending);
    // Texts of rows gone or changed meanwhile, or made in another context, are left out.
    void install(const Prepared& prepared);
    bool isPrepared(int row) const;

    // Whether each row matches the query, one flag per row (1 when it does).
    const std::vector<quint8>& match(const QString& query, const RecordOf& recordOf);
    // The same for the last query, testing only the rows from `first` on, `count` of them, that were
    // added or changed since.
    const std::vector<quint8>& matchRows(int first, int count, const RecordOf& recordOf);

private:
    // Tests every row, or only those the last query found (or did not test) when `onlyFound`.
    void testRows(const std::vector<LibrarySearch::Words>& tokens, bool onlyFound, const RecordOf& recordOf);
    bool narrows(const std::vector<LibrarySearch::Words>& tokens) const;
    bool matchesTokens(quint32 place, const std::vector<LibrarySearch::Words>& tokens) const;
    void testRow(std::size_t row, const std::vector<LibrarySearch::Words>& tokens, quint64 bits,
                 const RecordOf& recordOf);
    static quint64 keyOf(const Record& record);
    void place(quint32 entry, LibrarySearch::Words words);
    void placeBlock(quint32 entry, const char16_t* block);
    void release(quint32 entry);
    void compactIfWasteful();

    int m_minimumRowsPerRange;
    quint64 m_context = 1;
    QLocale m_locale;
    QTimeZone m_timeZone;
    // Each row's entry, and where each entry's text is: in the blocks, among the other texts, or not
    // made.
    std::vector<quint32> m_rowEntries;
    std::vector<quint32> m_places;
    // What each entry's text is made of, hashed: an assignment that leaves it keeps the text.
    std::vector<quint64> m_keys;
    // Each entry's word starts as bits of their first code units: most texts are passed over on them.
    std::vector<quint64> m_startBits;
    std::vector<char16_t> m_blocks;
    std::size_t m_wasted = 0;
    std::vector<LibrarySearch::Words> m_others;
    // The last query's tokens and what it found: 0 no, 1 yes, 2 not tested (the row came or changed).
    std::vector<LibrarySearch::Words> m_lastTokens;
    std::vector<quint8> m_found;
};

#include "SearchIndex.h"

#include "QuilloryCore/Parallel.h"
#include "QuilloryCore/Search/WordBlock.h"

#include <QHashFunctions>
#include <algorithm>
#include <mutex>
#include <utility>

namespace {

constexpr quint32 unprepared = 0xffff'ffff;
constexpr quint32 otherText = 0x8000'0000;
constexpr quint8 untested = 2;
// A query's pass is split into at most this many ranges, each run on a thread of its own: the pass
// reads every text once and is bound by memory, which a few cores saturate.
constexpr int maximumRanges = 4;

// A bit for a code unit that starts a word: a text whose bits lack one of a query's cannot match.
// Digits and letters, which start most words, each have one of their own; the rest share the others.
quint64 startBit(char16_t unit)
{
    constexpr int digits = 10;
    constexpr int letters = 26;
    constexpr int shared = 64 - digits - letters;
    if (unit >= u'0' && unit <= u'9')
        return quint64(1) << (unit - u'0');
    if (unit >= u'a' && unit <= u'z')
        return quint64(1) << (digits + unit - u'a');
    return quint64(1) << (digits + letters + unit % shared);
}

quint64 startBitsOf(const std::vector<LibrarySearch::Words>& tokens)
{
    quint64 bits = 0;
    for (const LibrarySearch::Words& token : tokens)
        bits |= startBit(token.text.front().unicode());
    return bits;
}

quint64 startBitsOf(const char16_t* block)
{
    quint64 bits = 0;
    for (const char16_t unit : WordBlock::startUnits(block))
        bits |= startBit(unit);
    return bits;
}

bool isOther(quint32 place)
{
    return place != unprepared && (place & otherText);
}

// Whose characters are each one code unit: a prefix of its text is a prefix of its characters.
bool isPlain(const LibrarySearch::Words& token)
{
    return token.text.size() == token.characterCount();
}

LibrarySearch::Words wordsOf(const SearchIndex::Record& record, const QLocale& locale,
                             const QTimeZone& timeZone)
{
    return LibrarySearch::wordStarts(LibrarySearch::searchableText(
        record.fileName, record.createdAt, record.width, record.height, locale, timeZone));
}

} // namespace

SearchIndex::SearchIndex(int minimumRowsPerRange)
    : m_minimumRowsPerRange(std::max(1, minimumRowsPerRange)), m_timeZone(QTimeZone::systemTimeZone())
{}

void SearchIndex::setContext(const QLocale& locale, const QTimeZone& timeZone)
{
    if (locale == m_locale && timeZone == m_timeZone)
        return;
    m_locale = locale;
    m_timeZone = timeZone;
    ++m_context;
    std::fill(m_places.begin(), m_places.end(), unprepared);
    m_blocks.clear();
    m_wasted = 0;
    m_others.clear();
    std::fill(m_found.begin(), m_found.end(), untested);
}

void SearchIndex::insertRows(int row, int count)
{
    const auto first = quint32(m_places.size());
    m_places.resize(m_places.size() + std::size_t(count), unprepared);
    m_keys.resize(m_places.size());
    m_startBits.resize(m_places.size());
    std::vector<quint32> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries[std::size_t(i)] = first + quint32(i);
    m_rowEntries.insert(m_rowEntries.begin() + row, entries.begin(), entries.end());
    m_found.insert(m_found.begin() + row, std::size_t(count), untested);
}

void SearchIndex::removeRows(int row, int count)
{
    for (int i = row; i < row + count; ++i)
        release(m_rowEntries[std::size_t(i)]);
    m_rowEntries.erase(m_rowEntries.begin() + row, m_rowEntries.begin() + row + count);
    m_found.erase(m_found.begin() + row, m_found.begin() + row + count);
    compactIfWasteful();
}

void SearchIndex::resetRows(int count)
{
    m_rowEntries.clear();
    m_places.clear();
    m_keys.clear();
    m_startBits.clear();
    m_blocks.clear();
    m_wasted = 0;
    m_others.clear();
    m_found.clear();
    ++m_context;
    insertRows(0, count);
}

bool SearchIndex::changeRow(int row, const Record& record)
{
    const quint32 entry = m_rowEntries[std::size_t(row)];
    const quint64 key = keyOf(record);
    if (m_keys[entry] == key)
        return false;
    // A new entry: a text of the old record still being made is not installed for it.
    release(entry);
    m_rowEntries[std::size_t(row)] = quint32(m_places.size());
    m_places.push_back(unprepared);
    m_keys.push_back(key);
    m_startBits.push_back(0);
    m_found[std::size_t(row)] = untested;
    compactIfWasteful();
    return true;
}

SearchIndex::Pending SearchIndex::pending(int first, int count, const RecordOf& recordOf)
{
    Pending pending{m_context, m_locale, m_timeZone, {}, {}};
    for (int row = first; row < first + count; ++row) {
        const quint32 entry = m_rowEntries[std::size_t(row)];
        if (m_places[entry] != unprepared)
            continue;
        pending.entries.push_back(entry);
        pending.records.push_back(recordOf(row));
        m_keys[entry] = keyOf(pending.records.back());
    }
    return pending;
}

SearchIndex::Prepared SearchIndex::prepare(const Pending& pending)
{
    Prepared prepared{pending.context, pending.entries, {}, {}, {}};
    prepared.places.reserve(pending.records.size());
    for (const Record& record : pending.records) {
        LibrarySearch::Words words = wordsOf(record, pending.locale, pending.timeZone);
        if (WordBlock::fits(words)) {
            prepared.places.push_back(quint32(prepared.blocks.size()));
            WordBlock::append(words, prepared.blocks);
        } else {
            prepared.places.push_back(otherText | quint32(prepared.others.size()));
            prepared.others.push_back(std::move(words));
        }
    }
    return prepared;
}

void SearchIndex::install(const Prepared& prepared)
{
    if (prepared.context != m_context)
        return;
    for (std::size_t i = 0; i < prepared.entries.size(); ++i) {
        const quint32 entry = prepared.entries[i];
        if (m_places[entry] != unprepared)
            continue;
        const quint32 place = prepared.places[i];
        if (isOther(place))
            this->place(entry, prepared.others[place & ~otherText]);
        else
            placeBlock(entry, prepared.blocks.data() + place);
    }
}

bool SearchIndex::isPrepared(int row) const
{
    return m_places[m_rowEntries[std::size_t(row)]] != unprepared;
}

const std::vector<quint8>& SearchIndex::match(const QString& query, const RecordOf& recordOf)
{
    std::vector<LibrarySearch::Words> tokens = LibrarySearch::tokens(query);
    if (tokens.empty()) {
        std::fill(m_found.begin(), m_found.end(), quint8(1));
        m_lastTokens.clear();
        return m_found;
    }
    testRows(tokens, narrows(tokens), recordOf);
    m_lastTokens = std::move(tokens);
    return m_found;
}

// The prepared rows are tested on several threads, each writing only its own rows' flags; a row not
// prepared yet needs its record, which only the owner's thread may ask for, so those are tested
// afterwards, in row order, as they are prepared.
void SearchIndex::testRows(const std::vector<LibrarySearch::Words>& tokens, bool onlyFound,
                           const RecordOf& recordOf)
{
    const quint64 bits = startBitsOf(tokens);
    std::mutex unpreparedLock;
    std::vector<std::size_t> unpreparedRows;
    const auto rows = int(m_rowEntries.size());
    const int rowsPerRange = std::max(m_minimumRowsPerRange, (rows + maximumRanges - 1) / maximumRanges);
    Parallel::forRanges(rows, rowsPerRange, [&](int begin, int end) {
        std::vector<std::size_t> left;
        for (auto row = std::size_t(begin); row < std::size_t(end); ++row) {
            if (onlyFound && m_found[row] == 0)
                continue;
            const quint32 entry = m_rowEntries[row];
            const quint32 place = m_places[entry];
            if (place == unprepared)
                left.push_back(row);
            else
                m_found[row] = (m_startBits[entry] & bits) == bits && matchesTokens(place, tokens);
        }
        if (left.empty())
            return;
        const std::lock_guard lock(unpreparedLock);
        unpreparedRows.insert(unpreparedRows.end(), left.begin(), left.end());
    });
    std::sort(unpreparedRows.begin(), unpreparedRows.end());
    for (const std::size_t row : unpreparedRows)
        testRow(row, tokens, bits, recordOf);
}

const std::vector<quint8>& SearchIndex::matchRows(int first, int count, const RecordOf& recordOf)
{
    for (auto row = std::size_t(first); row < std::size_t(first + count); ++row) {
        if (m_found[row] != untested)
            continue;
        if (m_lastTokens.empty())
            m_found[row] = 1;
        else
            testRow(row, m_lastTokens, startBitsOf(m_lastTokens), recordOf);
    }
    return m_found;
}

void SearchIndex::testRow(std::size_t row, const std::vector<LibrarySearch::Words>& tokens, quint64 bits,
                          const RecordOf& recordOf)
{
    const quint32 entry = m_rowEntries[row];
    if (m_places[entry] == unprepared) {
        const Record record = recordOf(int(row));
        m_keys[entry] = keyOf(record);
        place(entry, wordsOf(record, m_locale, m_timeZone));
    }
    m_found[row] = (m_startBits[entry] & bits) == bits && matchesTokens(m_places[entry], tokens);
}

// Every row the new tokens find was found by the last ones: each last token is the beginning of a
// new one, which can only match where it matched.
bool SearchIndex::narrows(const std::vector<LibrarySearch::Words>& tokens) const
{
    if (m_lastTokens.empty())
        return false;
    return std::all_of(m_lastTokens.begin(), m_lastTokens.end(), [&](const LibrarySearch::Words& last) {
        return isPlain(last) &&
               std::any_of(tokens.begin(), tokens.end(), [&](const LibrarySearch::Words& token) {
                   return isPlain(token) && token.text.startsWith(last.text);
               });
    });
}

bool SearchIndex::matchesTokens(quint32 place, const std::vector<LibrarySearch::Words>& tokens) const
{
    if (isOther(place)) {
        const LibrarySearch::Words& words = m_others[place & ~otherText];
        return std::all_of(tokens.begin(), tokens.end(), [&](const LibrarySearch::Words& token) {
            return LibrarySearch::continuesAWordStart(words, token);
        });
    }
    const char16_t* block = m_blocks.data() + place;
    return std::all_of(tokens.begin(), tokens.end(), [&](const LibrarySearch::Words& token) {
        return WordBlock::continuesAWordStart(block, token);
    });
}

quint64 SearchIndex::keyOf(const Record& record)
{
    return qHashMulti(0, record.fileName, record.createdAt.toMSecsSinceEpoch(), record.width, record.height);
}

void SearchIndex::place(quint32 entry, LibrarySearch::Words words)
{
    if (WordBlock::fits(words)) {
        const std::size_t at = m_blocks.size();
        WordBlock::append(words, m_blocks);
        m_places[entry] = quint32(at);
        m_startBits[entry] = startBitsOf(m_blocks.data() + at);
        return;
    }
    // Its characters may take more than one unit each: no text is passed over on them.
    m_startBits[entry] = ~quint64(0);
    m_places[entry] = otherText | quint32(m_others.size());
    m_others.push_back(std::move(words));
}

void SearchIndex::placeBlock(quint32 entry, const char16_t* block)
{
    m_startBits[entry] = startBitsOf(block);
    m_places[entry] = quint32(m_blocks.size());
    m_blocks.insert(m_blocks.end(), block, block + WordBlock::length(block));
}

void SearchIndex::release(quint32 entry)
{
    const quint32 place = std::exchange(m_places[entry], unprepared);
    if (place == unprepared)
        return;
    if (isOther(place))
        m_others[place & ~otherText] = {};
    else
        m_wasted += WordBlock::length(m_blocks.data() + place);
}

// Once texts of rows gone take as much room as those in use, the blocks are laid out again in row
// order, which is also the order a query reads them in.
void SearchIndex::compactIfWasteful()
{
    if (m_wasted < 4096 || m_wasted < m_blocks.size() - m_wasted)
        return;
    std::vector<char16_t> blocks;
    blocks.reserve(m_blocks.size() - m_wasted);
    for (const quint32 entry : m_rowEntries) {
        quint32& place = m_places[entry];
        if (place == unprepared || isOther(place))
            continue;
        const char16_t* block = m_blocks.data() + place;
        place = quint32(blocks.size());
        blocks.insert(blocks.end(), block, block + WordBlock::length(block));
    }
    m_blocks = std::move(blocks);
    m_wasted = 0;
}

#include "LibrarySearch.h"

#include "QuilloryCore/Search/IcuDateFormat.h"
#include "QuilloryCore/Search/WordBlock.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace LibrarySearch {
namespace {

constexpr std::array fixedPatterns{u"d MMM yyyy", u"MMMM d", u"EEEE", u"yyyy-MM-dd", u"h:mm a", u"HH:mm"};

QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString withoutMarks;
    withoutMarks.reserve(decomposed.size());
    for (const char32_t codePoint : decomposed.toUcs4()) {
        if (QChar::category(codePoint) != QChar::Mark_NonSpacing)
            withoutMarks.append(QChar::fromUcs4(codePoint));
    }
    return withoutMarks.toCaseFolded();
}

// Every whitespace character lies in the basic plane, so the first code unit tells.
bool isWhitespace(QStringView character)
{
    return character.front().isSpace();
}

bool isSeparator(QStringView character)
{
    return character.size() == 1 && QStringView(u":.-/|,×()").contains(character.front());
}

// The walk of wordStarts over text that is folded already.
Words wordsOfFolded(const QString& text)
{
    Words words;
    words.text.reserve(text.size());
    words.boundaries.reserve(text.size() + 1);
    words.boundaries.push_back(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    bool startsWord = true;
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        const QStringView character = QStringView(text).sliced(from, to - from);
        from = to;
        if (isWhitespace(character)) {
            startsWord = true;
            continue;
        }
        if (startsWord)
            words.starts.push_back(words.characterCount());
        words.text += character;
        words.boundaries.push_back(int(words.text.size()));
        startsWord = isSeparator(character);
    }
    return words;
}

QStringList splitAtWhitespace(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (!c.isSpace()) {
            piece += c;
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

} // namespace

std::vector<Words> tokens(const QString& query)
{
    std::vector<Words> tokens;
    for (const QString& piece : splitAtWhitespace(query)) {
        const QString token = compact(piece);
        if (!token.isEmpty())
            tokens.push_back(wordsOfFolded(token));
    }
    return tokens;
}

bool continuesAWordStart(const Words& words, const Words& token)
{
    for (const int start : words.starts) {
        const int end = start + token.characterCount();
        if (end > words.characterCount())
            return false;
        const int from = words.boundaries[start];
        if (QStringView(words.text).sliced(from, words.boundaries[end] - from) == token.text)
            return true;
    }
    return false;
}

namespace {

// A screenshot's prepared words: one block when they fit it, else the words themselves.
class PreparedText
{
public:
    explicit PreparedText(Words words)
    {
        if (WordBlock::fits(words))
            WordBlock::append(words, m_block);
        else
            m_words = std::make_unique<Words>(std::move(words));
    }

    bool continuesAWordStart(const Words& token) const
    {
        return m_words ? LibrarySearch::continuesAWordStart(*m_words, token)
                       : WordBlock::continuesAWordStart(m_block.data(), token);
    }

    // Asks the processor for the block ahead of its use.
    void prefetch() const { __builtin_prefetch(m_block.data()); }

private:
    std::vector<char16_t> m_block;
    std::unique_ptr<Words> m_words;
};

// The date formats of one locale: its own abbreviated month, day, hour and minute, and the fixed
// patterns.
struct DateFormats
{
    explicit DateFormats(const QLocale& locale)
        : monthDayTime(IcuDateFormat::fromSkeleton(QStringLiteral("MMMdjmm"), locale))
    {
        for (const char16_t* pattern : fixedPatterns)
            patterns.push_back(IcuDateFormat::fromPattern(QString::fromUtf16(pattern), locale));
    }

    IcuDateFormat monthDayTime;
    std::vector<IcuDateFormat> patterns;
};

struct LocaleHash
{
    size_t operator()(const QLocale& locale) const { return qHash(locale); }
};

// The fixed patterns are written in the user's language and in POSIX English, so that "friday"
// finds a Friday whatever the language.
std::vector<QLocale> localesOfFixedPatterns(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return {locale};
    return {locale, QLocale::c()};
}

// The date parts of the searchable text by what they depend on: the patterns of whole days by the
// local day, those of the time by the minute of the day, the locale's own format by the local
// minute. Screenshots share days and times, so most parts are formatted once.
class DateTexts
{
public:
    QStringList parts(const QDateTime& createdAt, const QLocale& locale, const QTimeZone& timeZone)
    {
        const qint64 wallClock = IcuDateFormat::wallClock(createdAt, timeZone);
        constexpr qint64 minute = 60'000;
        constexpr qint64 day = 24 * 60 * minute;
        const qint64 localMinute = floorDivided(wallClock, minute);
        const qint64 localDay = floorDivided(wallClock, day);
        const int minuteOfDay = int(localMinute - localDay * (day / minute));

        QStringList parts{cached(m_monthDayTime, localMinute, [&] {
            return QStringList{formats(locale).monthDayTime.formatWallClock(wallClock)};
        })};
        const QStringList& dayParts =
            cached(m_days, localDay, [&] { return fixedParts(locale, wallClock, 0, 4); });
        const QStringList& timeParts =
            cached(m_times, minuteOfDay, [&] { return fixedParts(locale, wallClock, 4, 6); });
        // In pattern order for each locale: the four day patterns, then the two time patterns.
        const qsizetype locales = dayParts.size() / 4;
        for (qsizetype i = 0; i < locales; ++i)
            parts << dayParts.mid(i * 4, 4) << timeParts.mid(i * 2, 2);
        return parts;
    }

    // Formats made for another locale or zone give other texts.
    void reset()
    {
        m_monthDayTime.clear();
        m_days.clear();
        m_times.clear();
    }

private:
    static qint64 floorDivided(qint64 value, qint64 divisor)
    {
        return value / divisor - (value % divisor < 0 ? 1 : 0);
    }

    template <typename Key, typename Make>
    static const QStringList& cached(std::unordered_map<Key, QStringList>& map, Key key, const Make& make)
    {
        auto found = map.find(key);
        if (found == map.end())
            found = map.emplace(key, make()).first;
        return found->second;
    }

    // Fixed patterns [from, to) for every locale of the fixed patterns.
    QStringList fixedParts(const QLocale& locale, qint64 wallClock, int from, int to)
    {
        QStringList parts;
        for (const QLocale& patternLocale : localesOfFixedPatterns(locale)) {
            const std::vector<IcuDateFormat>& patterns = formats(patternLocale).patterns;
            for (int i = from; i < to; ++i)
                parts.append(patterns[i].formatWallClock(wallClock));
        }
        return parts;
    }

    const DateFormats& formats(const QLocale& locale)
    {
        auto found = m_formats.find(locale);
        if (found == m_formats.end())
            found = m_formats.try_emplace(locale, locale).first;
        return found->second;
    }

    std::unordered_map<qint64, QStringList> m_monthDayTime;
    std::unordered_map<qint64, QStringList> m_days;
    std::unordered_map<int, QStringList> m_times;
    std::unordered_map<QLocale, DateFormats, LocaleHash> m_formats;
};

// What a prepared text was made from, besides the locale and time zone of the whole cache.
struct RecordKey
{
    QString fileName;
    qint64 createdAt;
    qint64 width;
    qint64 height;

    // A caller's record usually shares its name with the key kept: then the characters need no
    // reading.
    bool operator==(const RecordKey& other) const
    {
        return createdAt == other.createdAt && width == other.width && height == other.height &&
               (fileName.isSharedWith(other.fileName) || fileName == other.fileName);
    }
};

struct RecordKeyHash
{
    size_t operator()(const RecordKey& key) const
    {
        return qHashMulti(0, key.fileName, key.createdAt, key.width, key.height);
    }
};

struct CachedRecord
{
    RecordKey key;
    PreparedText text;
    // The pass that last used it, and where in that pass.
    quint64 pass = 0;
    std::size_t position = 0;
};

// The prepared texts of the records matched one at a time, made on first use. A caller
// filtering a library calls for its records in the same order every time, so each match first tries
// the record that followed the previous one in the last pass, and only then the hash. A pass ends
// when the query changes or its first record comes again. Records no pass used lately are dropped
// once they are as many as the ones in use, so records that changed or went away cannot grow without
// bound, and a live one is never pushed out.
class SearchCache
{
public:
    // Held for every use of the cache.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

    const std::vector<Words>& tokens(const QString& query)
    {
        if (query != m_query) {
            m_query = query;
            m_tokens = LibrarySearch::tokens(query);
            startPass();
        }
        return m_tokens;
    }

    // The record's text as the current pass walks the library.
    const PreparedText& walked(const QString& fileName, const QDateTime& createdAt, qint64 width,
                               qint64 height, const QLocale& locale, const QTimeZone& timeZone)
    {
        useContext(locale, timeZone);
        RecordKey key{fileName, createdAt.toMSecsSinceEpoch(), width, height};
        CachedRecord* record = nextInLastPass(key);
        if (!record)
            record = &prepared(std::move(key), createdAt, locale, timeZone);
        if (record->pass == m_pass && !m_thisPass.empty() && record == m_thisPass.front())
            startPass();
        if (record->pass == m_pass - 1)
            m_cursor = record->position + 1;
        record->pass = m_pass;
        record->position = m_thisPass.size();
        m_thisPass.push_back(record);
        return record->text;
    }

    QString searchableText(const QString& fileName, const QDateTime& createdAt, qint64 width, qint64 height,
                           const QLocale& locale, const QTimeZone& timeZone)
    {
        useContext(locale, timeZone);
        const QString w = QString::number(width);
        const QString h = QString::number(height);
        QStringList parts{fileName, w + u'x' + h, w + QStringLiteral(" × ") + h};
        parts << m_dates.parts(createdAt, locale, timeZone);
        return parts.join(u" | ");
    }

private:
    CachedRecord& prepared(RecordKey key, const QDateTime& createdAt, const QLocale& locale,
                           const QTimeZone& timeZone)
    {
        auto found = m_records.find(key);
        if (found == m_records.end()) {
            PreparedText text(
                wordStarts(searchableText(key.fileName, createdAt, key.width, key.height, locale, timeZone)));
            auto record = std::make_unique<CachedRecord>(CachedRecord{key, std::move(text)});
            record->pass = m_pass;
            found = m_records.emplace(std::move(key), std::move(record)).first;
        }
        return *found->second;
    }

    // The record after the previous call's in the last pass, when it is the one asked for. The
    // records a few calls ahead are fetched into the cache meanwhile: each lies in memory of its own.
    CachedRecord* nextInLastPass(const RecordKey& key)
    {
        if (m_cursor >= m_lastPass.size())
            return nullptr;
        constexpr std::size_t recordsAhead = 8;
        constexpr std::size_t textsAhead = 4;
        if (m_cursor + recordsAhead < m_lastPass.size())
            __builtin_prefetch(m_lastPass[m_cursor + recordsAhead]);
        if (m_cursor + textsAhead < m_lastPass.size())
            m_lastPass[m_cursor + textsAhead]->text.prefetch();
        CachedRecord* candidate = m_lastPass[m_cursor];
        return candidate->key == key ? candidate : nullptr;
    }

    void startPass()
    {
        m_lastPass = std::move(m_thisPass);
        m_thisPass.clear();
        m_thisPass.reserve(m_lastPass.size());
        m_cursor = 0;
        ++m_pass;
        if (m_records.size() > 2 * m_lastPass.size() + 1024)
            dropUnused();
    }

    void dropUnused()
    {
        std::erase_if(m_records, [this](const auto& entry) { return entry.second->pass + 1 < m_pass; });
    }

    void useContext(const QLocale& locale, const QTimeZone& timeZone)
    {
        if (locale == m_locale && timeZone == m_timeZone)
            return;
        m_locale = locale;
        m_timeZone = timeZone;
        m_records.clear();
        m_lastPass.clear();
        m_thisPass.clear();
        m_cursor = 0;
        m_dates.reset();
    }

    std::mutex m_mutex;
    QString m_query;
    std::vector<Words> m_tokens;
    QLocale m_locale = QLocale::c();
    QTimeZone m_timeZone;
    std::unordered_map<RecordKey, std::unique_ptr<CachedRecord>, RecordKeyHash> m_records;
    std::vector<CachedRecord*> m_lastPass;
    std::vector<CachedRecord*> m_thisPass;
    std::size_t m_cursor = 0;
    quint64 m_pass = 1;
    DateTexts m_dates;
};

SearchCache& searchCache()
{
    static SearchCache cache;
    return cache;
}

} // namespace

bool matches(const QString& query, const QString& fileName, const QDateTime& createdAt, qint64 width,
             qint64 height, const QLocale& locale, const QTimeZone& timeZone)
{
    SearchCache& cache = searchCache();
    const auto lock = cache.lock();
    const std::vector<Words>& tokens = cache.tokens(query);
    if (tokens.empty())
        return true;
    const PreparedText& text = cache.walked(fileName, createdAt, width, height, locale, timeZone);
    return std::all_of(tokens.begin(), tokens.end(),
                       [&](const Words& token) { return text.continuesAWordStart(token); });
}

QString searchableText(const QString& fileName, const QDateTime& createdAt, qint64 width, qint64 height,
                       const QLocale& locale, const QTimeZone& timeZone)
{
    SearchCache& cache = searchCache();
    const auto lock = cache.lock();
    return cache.searchableText(fileName, createdAt, width, height, locale, timeZone);
}

QString compact(const QString& text)
{
    QString result;
    for (const char32_t codePoint : folded(text).toUcs4()) {
        if (!QChar::isSpace(codePoint))
            result.append(QChar::fromUcs4(codePoint));
    }
    return result;
}

Words wordStarts(const QString& text)
{
    return wordsOfFolded(folded(text));
}

} // namespace LibrarySearch

#include "LibrarySearch.h"

#include "QuilloryCore/Search/IcuDateFormat.h"

#include <QCache>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

namespace LibrarySearch {
namespace {

// Far more screenshots than a library holds, so entries of records that changed or went away
// cannot grow without bound while live ones are never pushed out.
constexpr qsizetype maxCachedRecords = 100'000;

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

std::vector<Words> tokensOf(const QString& query)
{
    std::vector<Words> tokens;
    for (const QString& piece : splitAtWhitespace(query)) {
        const QString token = compact(piece);
        if (!token.isEmpty())
            tokens.push_back(wordsOfFolded(token));
    }
    return tokens;
}

// A screenshot's words, with the first code unit of every word start in one string: most starts
// differ from a token in that unit already, and a string search skips them fastest.
struct PreparedText
{
    explicit PreparedText(Words preparedWords) : words(std::move(preparedWords))
    {
        for (const int start : words.starts)
            startUnits.append(words.text[words.boundaries[start]]);
    }

    Words words;
    QString startUnits;
};

// Whether the token's characters follow one of the word starts.
bool continuesAWordStart(const PreparedText& prepared, const Words& token)
{
    const Words& words = prepared.words;
    const QChar first = token.text.front();
    for (qsizetype i = prepared.startUnits.indexOf(first); i != -1;
         i = prepared.startUnits.indexOf(first, i + 1)) {
        const int start = words.starts[i];
        const int end = start + token.characterCount();
        if (end > words.characterCount())
            return false;
        const int from = words.boundaries[start];
        if (QStringView(words.text).sliced(from, words.boundaries[end] - from) == token.text)
            return true;
    }
    return false;
}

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

struct RecordKey
{
    QString fileName;
    qint64 createdAt;
    qint64 width;
    qint64 height;
    QLocale locale;
    QByteArray timeZone;

    bool operator==(const RecordKey&) const = default;
};

size_t qHash(const RecordKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.fileName, key.createdAt, key.width, key.height, key.locale, key.timeZone);
}

class SearchCache
{
public:
    // Held for every use of the cache.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

    const std::vector<Words>& tokens(const QString& query)
    {
        if (query != m_query) {
            m_query = query;
            m_tokens = tokensOf(query);
        }
        return m_tokens;
    }

    const PreparedText& prepared(const QString& fileName, const QDateTime& createdAt, qint64 width,
                                 qint64 height, const QLocale& locale, const QTimeZone& timeZone)
    {
        RecordKey key{fileName, createdAt.toMSecsSinceEpoch(), width, height, locale, timeZone.id()};
        if (const PreparedText* cached = m_records.object(key))
            return *cached;
        auto* text = new PreparedText(
            wordStarts(searchableText(fileName, createdAt, width, height, locale, timeZone)));
        m_records.insert(std::move(key), text);
        return *text;
    }

    QString searchableText(const QString& fileName, const QDateTime& createdAt, qint64 width, qint64 height,
                           const QLocale& locale, const QTimeZone& timeZone)
    {
        const QString w = QString::number(width);
        const QString h = QString::number(height);
        QStringList parts{fileName, w + u'x' + h, w + QStringLiteral(" × ") + h,
                          formats(locale).monthDayTime.format(createdAt, timeZone)};
        for (const QLocale& patternLocale : localesOfFixedPatterns(locale)) {
            for (const IcuDateFormat& pattern : formats(patternLocale).patterns)
                parts.append(pattern.format(createdAt, timeZone));
        }
        return parts.join(u" | ");
    }

private:
    const DateFormats& formats(const QLocale& locale)
    {
        auto found = m_formats.find(locale);
        if (found == m_formats.end())
            found = m_formats.try_emplace(locale, locale).first;
        return found->second;
    }

    std::mutex m_mutex;
    QString m_query;
    std::vector<Words> m_tokens;
    QCache<RecordKey, PreparedText> m_records{maxCachedRecords};
    std::unordered_map<QLocale, DateFormats, LocaleHash> m_formats;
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
    const PreparedText& text = cache.prepared(fileName, createdAt, width, height, locale, timeZone);
    return std::all_of(tokens.begin(), tokens.end(),
                       [&](const Words& token) { return continuesAWordStart(text, token); });
}

void prepare(const QString& fileName, const QDateTime& createdAt, qint64 width, qint64 height,
             const QLocale& locale, const QTimeZone& timeZone)
{
    SearchCache& cache = searchCache();
    const auto lock = cache.lock();
    cache.prepared(fileName, createdAt, width, height, locale, timeZone);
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

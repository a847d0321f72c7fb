#pragma once

// The library's search: whether one screenshot matches what the user typed. A screenshot is found
// by any word of its file name, by its size ("1280x800", "1280 × 800") and by its capture date and
// time in the user's language and in fixed English forms. Each token of the query must start at a
// word start of that text; all tokens are required, in any order; case and accents never matter.
//
// Formatting a screenshot's dates costs far more than matching them. So the process keeps the
// prepared text of each screenshot matches() was asked about (keyed by everything it depends on),
// the date texts by day and minute, and the tokens of the latest query, behind one lock; the
// function stays pure for its callers. Callers that test many screenshots pass the locale and time
// zone they made once: making the system time zone per call costs more than the match. A whole
// library searched on every keystroke is better served by a SearchIndex.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <vector>

namespace LibrarySearch {

// A text folded and stripped of whitespace, as user-perceived characters, and the characters at
// which words start: the first one, any after whitespace and any after a separator (": . - / | , ×
// ( )"). Character i is `text` from `boundaries[i]` to `boundaries[i + 1]`.
struct Words
{
    QString text;
    std::vector<int> boundaries;
    std::vector<int> starts;

    int characterCount() const { return int(boundaries.size()) - 1; }
    bool operator==(const Words&) const = default;
};

bool matches(const QString& query, const QString& fileName, const QDateTime& createdAt, qint64 width,
             qint64 height, const QLocale& locale = QLocale(),
             const QTimeZone& timeZone = QTimeZone::systemTimeZone());

// The tokens of a query: its pieces between whitespace, compacted, the empty ones left out.
std::vector<Words> tokens(const QString& query);
// Whether the token's characters follow one of the word starts of the text.
bool continuesAWordStart(const Words& text, const Words& token);

// The text searched for one screenshot: its parts joined by " | ".
QString searchableText(const QString& fileName, const QDateTime& createdAt, qint64 width, qint64 height,
                       const QLocale& locale = QLocale(),
                       const QTimeZone& timeZone = QTimeZone::systemTimeZone());

// Folded (compatibility decomposition, non-spacing marks left out, case folded: the same in every
// locale), with every whitespace code point left out.
QString compact(const QString& text);
Words wordStarts(const QString& text);

} // namespace LibrarySearch

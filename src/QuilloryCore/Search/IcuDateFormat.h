#pragma once

// A date format of ICU, for texts whose patterns must be honoured as written: QLocale prints
// "EEEE" literally and "a" as "am", so weekdays and 12-hour times would come out wrong.
//
// The time zone is applied by Qt, not ICU: the instant is turned into the zone's wall-clock time
// and formatted as if in UTC. Patterns used here name no zone, so the text is the same, and any
// QTimeZone works, also one ICU does not know by its id.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

class IcuDateFormat
{
public:
    // The pattern exactly as written ("EEEE", "h:mm a").
    static IcuDateFormat fromPattern(const QString& pattern, const QLocale& locale);
    // The locale's own pattern for the fields of a skeleton ("MMMdjmm").
    static IcuDateFormat fromSkeleton(const QString& skeleton, const QLocale& locale);

    IcuDateFormat(IcuDateFormat&&) noexcept;
    IcuDateFormat& operator=(IcuDateFormat&&) noexcept;
    ~IcuDateFormat();

    // Empty when ICU could not make the format.
    QString format(const QDateTime& when, const QTimeZone& timeZone) const;
    // The same for a wall-clock time made by wallClock().
    QString formatWallClock(qint64 wallClock) const;

    // The zone's wall-clock time at that instant, in milliseconds since 1970 as if in UTC.
    static qint64 wallClock(const QDateTime& when, const QTimeZone& timeZone);

private:
    explicit IcuDateFormat(std::unique_ptr<icu::SimpleDateFormat> format);

    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

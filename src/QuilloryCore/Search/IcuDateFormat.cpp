/*
 * Formats dates through ICU, from a literal pattern or from a skeleton that ICU's generator turns
 * into the locale's best pattern. Both factories end in makeFormat, which sets the formatter to
 * GMT; format() therefore shifts the instant by the zone's offset first, so that the GMT formatter
 * prints that zone's local time. When no formatter can be made, m_format is null and formatting
 * gives an empty string.
 */
#include "IcuDateFormat.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    // The buffer need not be null-terminated, so the length is passed along.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Qt's "C" locale is the fixed POSIX English one; every other locale goes by its language tag,
// which keeps a script that matters ("sr-Latn") where QLocale::name() would drop it.
icu::Locale toIcu(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // A tag that ICU rejects falls back to the root locale instead of failing the whole format.
    return U_SUCCESS(status) ? result : icu::Locale::getRoot();
}

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const icu::UnicodeString& pattern,
                                                  const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->setTimeZone(*icu::TimeZone::getGMT());
    return format;
}

} // namespace

IcuDateFormat::IcuDateFormat(std::unique_ptr<icu::SimpleDateFormat> format) : m_format(std::move(format)) {}

IcuDateFormat::IcuDateFormat(IcuDateFormat&&) noexcept = default;
IcuDateFormat& IcuDateFormat::operator=(IcuDateFormat&&) noexcept = default;
// Defaulted here, where icu::SimpleDateFormat is a complete type, as unique_ptr needs in order to
// delete it.
IcuDateFormat::~IcuDateFormat() = default;

IcuDateFormat IcuDateFormat::fromPattern(const QString& pattern, const QLocale& locale)
{
    return IcuDateFormat(makeFormat(toIcu(pattern), toIcu(locale)));
}

IcuDateFormat IcuDateFormat::fromSkeleton(const QString& skeleton, const QLocale& locale)
{
    const icu::Locale icuLocale = toIcu(locale);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return IcuDateFormat(nullptr);
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return IcuDateFormat(nullptr);
    return IcuDateFormat(makeFormat(pattern, icuLocale));
}

QString IcuDateFormat::format(const QDateTime& when, const QTimeZone& timeZone) const
{
    return formatWallClock(wallClock(when, timeZone));
}

QString IcuDateFormat::formatWallClock(qint64 wallClock) const
{
    if (!m_format)
        return QString();
    icu::UnicodeString text;
    m_format->format(double(wallClock), text);
    return fromIcu(text);
}

qint64 IcuDateFormat::wallClock(const QDateTime& when, const QTimeZone& timeZone)
{
    // The offset is in seconds and is the one in force at that instant, daylight saving included.
    // The epoch in a zone at UTC+2 gives 7200000, which prints as 02:00 on 1 January 1970.
    return when.toMSecsSinceEpoch() + 1000 * qint64(timeZone.offsetFromUtc(when));
}

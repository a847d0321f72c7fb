/*
 * Makes the three outcomes of an update check, each filling only the fields that belong to it.
 */
#include "UpdateCheckResult.h"

UpdateCheckResult UpdateCheckResult::available(QString version, QString notes, QUrl page)
{
    return {Kind::Available, std::move(version), std::move(notes), std::move(page), QString()};
}

UpdateCheckResult UpdateCheckResult::upToDate()
{
    // The member defaults already mean up to date, with the texts and page empty.
    return {};
}

UpdateCheckResult UpdateCheckResult::failed(QString reason)
{
    return {Kind::Failed, QString(), QString(), QUrl(), std::move(reason)};
}

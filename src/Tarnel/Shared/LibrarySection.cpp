/*
 * Decides which screenshots belong to a section and supplies the section's title and symbol name.
 * A value outside the enum contains no screenshot and has empty texts.
 */
#include "LibrarySection.h"

#include "Tarnel/Storage/Screenshot.h"

bool includes(LibrarySection section, const Screenshot& screenshot, const QDateTime& now)
{
    switch (section) {
    case LibrarySection::All:
        return !screenshot.isTrashed();
    case LibrarySection::Recent:
        // With `now` at noon on a Sunday, a screenshot from noon the Sunday before is out and one
        // made a second later is in. There is no upper bound, so a creation time after `now`
        // counts as recent too.
        return !screenshot.isTrashed() && screenshot.createdAt() > now.addSecs(-recentSectionSeconds);
    case LibrarySection::Favorites:
        return !screenshot.isTrashed() && screenshot.isFavorite();
    case LibrarySection::Trash:
        return screenshot.isTrashed();
    }
    return false;
}

QString title(LibrarySection section)
{
    switch (section) {
    case LibrarySection::All:
        return QStringLiteral("All Screenshots");
    case LibrarySection::Recent:
        return QStringLiteral("Last 7 Days");
    case LibrarySection::Favorites:
        return QStringLiteral("Favorites");
    case LibrarySection::Trash:
        return QStringLiteral("Trash");
    }
    return QString();
}

QString symbol(LibrarySection section)
{
    switch (section) {
    case LibrarySection::All:
        return QStringLiteral("photo.on.rectangle");
    case LibrarySection::Recent:
        return QStringLiteral("clock");
    case LibrarySection::Favorites:
        return QStringLiteral("star");
    case LibrarySection::Trash:
        return QStringLiteral("trash");
    }
    return QString();
}

#include "LibrarySection.h"

#include "Tarnel/Storage/Screenshot.h"

bool includes(LibrarySection section, const Screenshot& screenshot, const QDateTime& now)
{
    switch (section) {
    case LibrarySection::All:
        return !screenshot.isTrashed();
    case LibrarySection::Recent:
        return !screenshot.isTrashed() && screenshot.createdAt() > now.addSecs(-recentSectionSeconds);
    case LibrarySection::Favorites:
        return !screenshot.isTrashed() && screenshot.isFavorite();
    case LibrarySection::Trash:
        return screenshot.isTrashed();
    }
    return false;
}

#pragma once

// The part of the library that the main window's grid shows. Sections are views, not folders: a
// favourite from this week is in all, recent and favourites at once, and nothing in the trash is
// anywhere else.

#include "QuilloryCore/RawEnum.h"

#include <QDateTime>
#include <QString>

class Screenshot;

enum class LibrarySection
{
    All,
    Recent,
    Favorites,
    Trash,
};

QUILLORY_RAW_ENUM(LibrarySection, std::pair{LibrarySection::All, "all"},
                  std::pair{LibrarySection::Recent, "recent"},
                  std::pair{LibrarySection::Favorites, "favorites"},
                  std::pair{LibrarySection::Trash, "trash"});

// "All Screenshots", "Last 7 Days", "Favorites", "Trash": the section's name in the sidebar and the
// grid's title.
QString title(LibrarySection section);
// The section's SymbolIcon name in the sidebar.
QString symbol(LibrarySection section);

// How long a record stays in the recent section after it was created: 7 days.
inline constexpr qint64 recentSectionSeconds = 7 * 24 * 60 * 60;

// Recent means created within the 7 days (604800 s) before `now`, the bound itself excluded.
bool includes(LibrarySection section, const Screenshot& screenshot,
              const QDateTime& now = QDateTime::currentDateTimeUtc());

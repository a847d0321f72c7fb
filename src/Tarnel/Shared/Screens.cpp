/*
 * Answers screen questions from Qt's screen list, narrowed by the platform's work area where there
 * is one.
 */
#include "Screens.h"

#include "QuilloryCore/Geometry.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WorkArea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace Screens {

QScreen* underMouse()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRectF> frames;
    for (const QScreen* screen : screens)
        frames.emplace_back(screen->geometry());
    // The frames are in the order of the screens, so the index found serves for both lists.
    const std::optional<std::size_t> index = Geometry::indexContaining(frames, QCursor::pos());
    return index ? screens[qsizetype(*index)] : QGuiApplication::primaryScreen();
}

QRect availableGeometry(const QScreen& screen)
{
    const QRect available = screen.availableGeometry();
    const WorkArea* workArea = Backends::workArea();
    const std::optional<QRect> free = workArea ? workArea->freeArea(screen.geometry()) : std::nullopt;
    // A missing or empty free area is ignored. Otherwise both limits apply: rows 30 to 1079 and
    // rows 0 to 1039 leave 30 to 1039.
    return free && !free->isEmpty() ? available.intersected(*free) : available;
}

} // namespace Screens

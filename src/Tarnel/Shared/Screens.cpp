#include "Screens.h"

#include "QuilloryCore/Geometry.h"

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
    const std::optional<std::size_t> index = Geometry::indexContaining(frames, QCursor::pos());
    return index ? screens[qsizetype(*index)] : QGuiApplication::primaryScreen();
}

} // namespace Screens

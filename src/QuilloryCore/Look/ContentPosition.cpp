/*
 * Maps each content position to its fixed English label.
 */
#include "ContentPosition.h"

QString title(ContentPosition position)
{
    switch (position) {
    case ContentPosition::Center:
        return QStringLiteral("Center");
    case ContentPosition::Top:
        return QStringLiteral("Top");
    case ContentPosition::Bottom:
        return QStringLiteral("Bottom");
    // Leading and Trailing read as Left and Right, whatever the layout direction.
    case ContentPosition::Leading:
        return QStringLiteral("Left");
    case ContentPosition::Trailing:
        return QStringLiteral("Right");
    }
    return QString();
}

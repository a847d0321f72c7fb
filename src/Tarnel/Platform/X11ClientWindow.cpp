/*
 * Turns the raw properties of one window into the decisions and the text a picker needs. Nothing
 * here talks to the X server: the methods work on the fields alone, so these must be filled in
 * first.
 */
#include "X11ClientWindow.h"

#include <algorithm>

#include <QStringList>

namespace {

QByteArray untilNul(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

QString applicationName(const QByteArray& wmClass)
{
    // "xterm\0XTerm\0" gives "XTerm"; without a first NUL there is no class part and the name is
    // empty.
    const qsizetype afterInstance = wmClass.indexOf('\0');
    return afterInstance < 0 ? QString() : QString::fromLatin1(untilNul(wmClass.mid(afterInstance + 1)));
}

int coordinate(quint32 value)
{
    // Capped before the cast, so that 0xffffffff becomes 65535 and not a negative margin.
    return int(std::min<quint32>(value, 0xffff));
}

} // namespace

bool X11ClientWindow::isOrdinary() const
{
    return !type || *type == Type::Normal || *type == Type::Dialog;
}

bool X11ClientWindow::isShownOn(std::optional<quint32> currentDesktop) const
{
    const bool onDesktop =
        !desktop || !currentDesktop || *desktop == *currentDesktop || *desktop == allDesktops;
    return viewable && !hidden && onDesktop;
}

QRect X11ClientWindow::frame() const
{
    return clientRect.marginsAdded(frameExtents).marginsRemoved(clientSideShadow);
}

QString X11ClientWindow::label() const
{
    QString title;
    if (!netWmName.isEmpty())
        title = QString::fromUtf8(untilNul(netWmName));
    else
        title = wmNameIsUtf8 ? QString::fromUtf8(untilNul(wmName)) : QString::fromLatin1(untilNul(wmName));
    QStringList parts;
    for (const QString& part : {applicationName(wmClass), title}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" \u2014 "));
}

QMargins X11ClientWindow::extents(const std::vector<quint32>& leftRightTopBottom)
{
    if (leftRightTopBottom.size() != 4)
        return QMargins();
    const auto& e = leftRightTopBottom;
    // QMargins takes left, top, right, bottom, so the property's {1, 2, 30, 4} is reordered to 1,
    // 30, 2, 4.
    return QMargins(coordinate(e[0]), coordinate(e[2]), coordinate(e[1]), coordinate(e[3]));
}

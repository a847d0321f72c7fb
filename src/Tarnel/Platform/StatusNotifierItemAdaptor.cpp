/*
 * Answers the tray's property reads from the item's present state and hands its clicks to
 * StatusNotifierItem::clicked. Nothing is cached here: name, pictures and tooltip are made anew at
 * each read, so a read that follows NewIcon or NewToolTip gets the values show has just stored.
 * The stream operators at the end fix how the pictures and the tooltip are laid out on the bus.
 */
#include "StatusNotifierItemAdaptor.h"

#include "QuilloryCore/Product/BuildInfo.h"
#include "Tarnel/Platform/StatusNotifierItem.h"

#include <QDBusMetaType>
#include <QImage>
#include <QtEndian>

namespace {

// The sizes trays draw their icons at; each tray picks the nearest.
constexpr int pixmapSides[] = {16, 22, 24, 32, 48};

// The scale of 1.0 makes `side` count device pixels. An icon may yield a smaller picture than
// asked for, so the size sent is the image's own, not `side`.
StatusNotifierItemAdaptor::Pixmap pixmapOf(const QIcon& icon, int side)
{
    const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    StatusNotifierItemAdaptor::Pixmap pixmap{image.width(), image.height(), {}};
    // Four bytes per pixel: a picture of 22 by 22 takes 1936 bytes.
    pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
    for (int y = 0; y < image.height(); ++y) {
        // Each pixel is one 32-bit value, so 0xFF102030 must leave as the bytes FF 10 20 30 on a
        // host of either byte order.
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            *out++ = qToBigEndian(row[x]);
    }
    return pixmap;
}

} // namespace

void StatusNotifierItemAdaptor::registerTypes()
{
    qDBusRegisterMetaType<Pixmap>();
    qDBusRegisterMetaType<Pixmaps>();
    qDBusRegisterMetaType<ToolTip>();
}

// As the item's child, the adaptor is found by ExportAdaptors and deleted with the item.
StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem& item)
    : QDBusAbstractAdaptor(&item), m_item(item)
{}

QString StatusNotifierItemAdaptor::category() const
{
    return QStringLiteral("ApplicationStatus");
}

QString StatusNotifierItemAdaptor::id() const
{
    return QLatin1String(BuildInfo::applicationID);
}

QString StatusNotifierItemAdaptor::title() const
{
    return m_item.toolTip();
}

QString StatusNotifierItemAdaptor::status() const
{
    return QStringLiteral("Active");
}

QString StatusNotifierItemAdaptor::iconName() const
{
    // Empty for an icon that has no theme name; the tray then has the pictures of iconPixmap to go
    // by.
    return m_item.icon().name();
}

StatusNotifierItemAdaptor::Pixmaps StatusNotifierItemAdaptor::iconPixmap() const
{
    Pixmaps pixmaps;
    if (m_item.icon().isNull())
        return pixmaps;
    for (const int side : pixmapSides)
        pixmaps.append(pixmapOf(m_item.icon(), side));
    return pixmaps;
}

StatusNotifierItemAdaptor::ToolTip StatusNotifierItemAdaptor::toolTip() const
{
    // Only the title is filled; the order is icon name, icons, title, text.
    return {QString(), {}, m_item.toolTip(), QString()};
}

void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    m_item.clicked(x, y);
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    m_item.clicked(x, y);
}

// Accepted and ignored, so that the tray's call finds a method.
void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}

void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItemAdaptor::Pixmap& pixmap)
{
    // The fields must be written in the order in which operator>> reads them, as the structure
    // carries no names.
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItemAdaptor::Pixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItemAdaptor::ToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.icons << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItemAdaptor::ToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.icons >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

#pragma once

// The tray item's interface on the message bus, as the desktop's tray reads it
// (org.kde.StatusNotifierItem): what the item is called, its icon by name and as pictures at several
// sizes, its tooltip, and the clicks the tray passes on with the point where they happened. The item
// offers no menu of its own on the bus: the tray then passes the right button on as well.

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QList>
#include <QString>

class StatusNotifierItem;

class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(StatusNotifierItemAdaptor::Pixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(StatusNotifierItemAdaptor::Pixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(StatusNotifierItemAdaptor::Pixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(StatusNotifierItemAdaptor::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)

public:
    // One picture of the icon: ARGB32 pixels in network byte order, row by row.
    struct Pixmap
    {
        int width = 0;
        int height = 0;
        QByteArray argb;
    };
    using Pixmaps = QList<Pixmap>;

    struct ToolTip
    {
        QString iconName;
        Pixmaps icons;
        QString title;
        QString text;
    };

    // Registers the types above with the bus library; before the first adaptor is exported.
    static void registerTypes();

    explicit StatusNotifierItemAdaptor(StatusNotifierItem& item);

    QString category() const;
    QString id() const;
    QString title() const;
    QString status() const;
    int windowId() const { return 0; }
    QString iconName() const;
    Pixmaps iconPixmap() const;
    ToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QString noName() const { return QString(); }
    Pixmaps noPixmaps() const { return {}; }

public Q_SLOTS:
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewIcon();
    void NewToolTip();

private:
    StatusNotifierItem& m_item;
};

Q_DECLARE_METATYPE(StatusNotifierItemAdaptor::Pixmap)
Q_DECLARE_METATYPE(StatusNotifierItemAdaptor::ToolTip)

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItemAdaptor::Pixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItemAdaptor::Pixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItemAdaptor::ToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItemAdaptor::ToolTip& toolTip);

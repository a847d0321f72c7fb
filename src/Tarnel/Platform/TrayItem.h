#pragma once

// The application's item in the desktop's tray: an icon with a tooltip. A click on it asks for the
// application's menu and says where it belongs: at the icon's rectangle where the tray tells it, or
// at the point the tray names for the click. Where the desktop shows no tray yet the item waits
// unseen and appears when one starts. GUI thread only.

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

class TrayItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the item with this icon and tooltip from now on; a second call changes them.
    virtual void show(const QIcon& icon, const QString& toolTip) = 0;

Q_SIGNALS:
    // The menu is asked for; `anchor` (global coordinates) is the icon, or the point clicked.
    void menuRequested(const QRect& anchor);
};

#pragma once

// The tray item of an X11 desktop whose tray takes in a window of ours (the system tray protocol of
// X11): the tray tells where the icon lies, and a click on either button asks for the menu there.

#include "TrayItem.h"

#include <QSystemTrayIcon>

class X11TrayItem final : public TrayItem
{
    Q_OBJECT

public:
    X11TrayItem();

    void show(const QIcon& icon, const QString& toolTip) override;

private:
    QSystemTrayIcon m_icon;
};

#pragma once

// A tray item without a tray: keeps what it was shown with, and plays a click on demand.

#include "Tarnel/Platform/TrayItem.h"

class FakeTrayItem final : public TrayItem
{
public:
    void show(const QIcon& shownIcon, const QString& shownToolTip) override
    {
        icon = shownIcon;
        toolTip = shownToolTip;
    }

    void click(const QRect& anchor) { Q_EMIT menuRequested(anchor); }

    QIcon icon;
    QString toolTip;
};

/*
 * Fills the menu when it is constructed and opens it next to the button of the action that asked
 * for it. Each entry captures its own copy of the paths, and which entries exist is settled at
 * construction, so one menu serves one set of files.
 */
#include "ShareMenu.h"

#include "Tarnel/Platform/DesktopServices.h"
#include "Tarnel/Shared/DesktopOpenings.h"
#include "Tarnel/Shared/PopupPlacement.h"
#include "Tarnel/Storage/ClipboardService.h"

#include <QCursor>
#include <QToolButton>

ShareMenu::ShareMenu(const QStringList& paths, QWidget* parent) : QMenu(parent)
{
    connect(addAction(QStringLiteral("Copy")), &QAction::triggered, this,
            [paths] { ClipboardService::shared().copyFiles(paths); });
    if (paths.size() == 1)
        connect(addAction(QStringLiteral("Open With…")), &QAction::triggered, this,
                [path = paths.first()] { DesktopServices::shared().openWith(path); });
    QAction* email = addAction(QStringLiteral("Send by Email…"));
    // Asked once, when the menu is built; the entry stays visible but disabled where the desktop
    // cannot send.
    email->setEnabled(DesktopServices::shared().canSendEmail());
    connect(email, &QAction::triggered, this, [paths] { DesktopOpenings::sendByEmail(paths); });
    connect(addAction(QStringLiteral("Show in File Manager")), &QAction::triggered, this,
            [paths] { DesktopOpenings::revealFiles(paths); });
}

void ShareMenu::popupFrom(const QAction& share)
{
    // An action can belong to several widgets at once, so the first visible tool button among them
    // is used and hidden buttons or other widgets are passed over.
    for (QObject* object : share.associatedObjects()) {
        auto* button = qobject_cast<QToolButton*>(object);
        if (button && button->isVisible()) {
            popup(PopupPlacement::topLeft(*button, sizeHint()));
            return;
        }
    }
    popup(QCursor::pos());
}

#pragma once

// The ways to share picture files that the desktop offers: copy them, open one in a program the
// user picks, attach them to a new e-mail (when the desktop can), or show them in the file manager.
// The items act on the files as they are on disk when chosen. GUI thread only.

#include <QMenu>
#include <QStringList>

class ShareMenu final : public QMenu
{
    Q_OBJECT

public:
    // `paths`: one or several absolute paths of picture files.
    explicit ShareMenu(const QStringList& paths, QWidget* parent = nullptr);

    // Opens the menu for `share`: at its visible toolbar button (under it, or above it where the
    // screen has no room below), else at the pointer.
    void popupFrom(const QAction& share);
};

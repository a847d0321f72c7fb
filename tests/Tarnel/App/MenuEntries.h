#pragma once

// A menu as the user reads it: one line per item, "-" for a separator, and the shortcuts shown with
// an item after a tab, in their portable text.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QStringList>

inline QString menuEntry(const QString& title, const QList<QKeySequence>& shortcuts = {})
{
    if (shortcuts.isEmpty())
        return title;
    return title + QLatin1Char('\t') + QKeySequence::listToString(shortcuts, QKeySequence::PortableText);
}

inline QStringList menuEntries(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        entries << (action->isSeparator() ? QStringLiteral("-")
                                          : menuEntry(action->text(), action->shortcuts()));
    return entries;
}

inline QString settingsEntry()
{
    return menuEntry(QStringLiteral("Settings…"), QKeySequence::keyBindings(QKeySequence::Preferences));
}

// The action of that title in the menu, null when there is none.
inline QAction* menuAction(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

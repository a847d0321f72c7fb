#pragma once

// The way out of the application (quitting and relaunching) that loses no edit: the main window
// leaves its open editor page, which saves a pending edit, and the application ends only once no
// background save runs any more. Quick editors with unsaved edits are asked about first. A page
// whose edit could not be saved stays, and the application with it. GUI thread only.

#include <QMetaObject>
#include <QObject>
#include <functional>

class QuitGuard final : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never released.
    static QuitGuard& shared();

    // Asks about each quick editor with unsaved edits (a kept one ends it there), asks the main
    // window to leave its page, then runs `end` once no background save is running: at once when
    // none is. A later call replaces an `end` still waiting.
    void run(std::function<void()> end);

    // The open editor page could not be left (its edit could not be saved): the waiting `end` is
    // dropped.
    void keepRunning();

Q_SIGNALS:
    // The open editor page must be left now; keepRunning() answers when it cannot be.
    void leavePage();

private:
    QuitGuard() = default;

    void leave(std::function<void()> end);
    void endWhenSaved();

    std::function<void()> m_end;
    QMetaObject::Connection m_waiting;
};

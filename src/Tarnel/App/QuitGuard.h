#pragma once

// The way out of the application (quitting and relaunching) that loses no edit: the main window
// leaves its open editor page, which saves a pending edit, and the application ends only once no
// background save runs any more. Quick editors with unsaved edits are asked about first. A page
// whose edit could not be saved asks the user: trying again until it is saved, or discarding the
// edit, goes on with the quit; going on editing keeps the page, and the application with it. GUI
// thread only.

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
    // window to leave its page, then runs `end` once the page is left and no background save is
    // running: at once when nothing waits. A later call replaces an `end` still waiting.
    void run(std::function<void()> end);

    // The open editor page is being left, maybe after asking the user: the waiting `end` waits for
    // pageLeft() too.
    void waitForPage();
    // The page is left: the waiting `end` runs once no background save is running.
    void pageLeft();
    // The open editor page stays (the user goes on editing an edit that could not be saved): the
    // waiting `end` is dropped.
    void keepRunning();

Q_SIGNALS:
    // The open editor page must be left now. Its owner answers with waitForPage(), then pageLeft()
    // or keepRunning().
    void leavePage();

private:
    QuitGuard() = default;

    void leave(std::function<void()> end);
    void endWhenSaved();

    std::function<void()> m_end;
    bool m_waitingForPage = false;
    QMetaObject::Connection m_waiting;
};

/*
 * Holds back a given ending until unsaved quick edits are settled, no save is running and no page
 * has asked to wait; each of these, once done, leads to endWhenSaved().
 */
#include "QuitGuard.h"

#include "Tarnel/QuickEdit/QuickEditorController.h"
#include "Tarnel/Storage/RunningSaves.h"

QuitGuard& QuitGuard::shared()
{
    static auto* guard = new QuitGuard;
    return *guard;
}

void QuitGuard::run(std::function<void()> end)
{
    // Unsaved quick edits are asked about first; keeping one keeps the application.
    QuickEditorController::shared().confirmQuit([this, end = std::move(end)](bool proceed) mutable {
        if (proceed)
            leave(std::move(end));
    });
}

void QuitGuard::leave(std::function<void()> end)
{
    m_end = std::move(end);
    // Cleared before leavePage() is emitted, as a slot may call waitForPage() during it.
    m_waitingForPage = false;
    if (!m_waiting)
        m_waiting =
            connect(&RunningSaves::shared(), &RunningSaves::countChanged, this, &QuitGuard::endWhenSaved);
    Q_EMIT leavePage();
    endWhenSaved();
}

void QuitGuard::waitForPage()
{
    m_waitingForPage = true;
}

void QuitGuard::pageLeft()
{
    m_waitingForPage = false;
    endWhenSaved();
}

void QuitGuard::keepRunning()
{
    m_end = {};
    m_waitingForPage = false;
    disconnect(m_waiting);
}

void QuitGuard::endWhenSaved()
{
    if (RunningSaves::shared().count() > 0 || m_waitingForPage || !m_end)
        return;
    disconnect(m_waiting);
    // m_end is emptied before it is called, so a further signal or a nested call cannot run it
    // twice.
    std::exchange(m_end, {})();
}

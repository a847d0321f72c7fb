/*
 * Runs update checks one at a time through an `UpdateChecker` and shows their outcomes in message
 * boxes. Requests from the user and from the timer both go through `startCheck`, which marks the
 * check as running and stores its time. The checker's `checked` signal leads to `finishCheck`,
 * which clears that mark, shows the result if it is wanted and plans the next automatic check.
 * `m_answersEveryOutcome` decides whether an uneventful result is shown, and a user's request can
 * still set it while a quiet check runs.
 */
#include "AppUpdater.h"

#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/UpdateChecker.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/Shared/BoolSetting.h"
#include "Tarnel/Shared/DesktopOpenings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>
#include <chrono>

namespace {

const QString automaticChecksKey = QStringLiteral("automaticallyCheckForUpdates");
const QString lastCheckKey = QStringLiteral("lastUpdateCheck");
constexpr qint64 secondsBetweenAutomaticChecks = 24 * 60 * 60;

// The feed's notes as the plain text they are: a message box would take markup in them for rich
// text and open its links.
QString plainNotes(const QString& notes)
{
    // Empty notes skip the conversion, which would wrap even nothing in a paragraph and leave the
    // box with informative text.
    return notes.isEmpty() ? QString() : Qt::convertFromPlainText(notes);
}

QMessageBox* resultBox(const UpdateCheckResult& result, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    // The box deletes itself once closed, so callers show it and keep no ownership.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    switch (result.kind) {
    case UpdateCheckResult::Kind::Available: {
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("Quillory ") + result.version + QStringLiteral(" is available."));
        box->setInformativeText(plainNotes(result.notes));
        QPushButton* download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        // Pressing Escape or closing the box counts as "Later".
        box->setEscapeButton(box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole));
        box->setDefaultButton(download);
        // The page is copied into the handler because the click can come after `result` is gone.
        QObject::connect(download, &QPushButton::clicked, box,
                         [page = result.page] { DesktopOpenings::openAddress(page); });
        return box;
    }
    case UpdateCheckResult::Kind::UpToDate:
        box->setText(QStringLiteral("Quillory is up to date."));
        break;
    case UpdateCheckResult::Kind::Failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(QStringLiteral("Couldn't check for updates: ") + result.reason);
        break;
    }
    box->setDefaultButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    return box;
}

} // namespace

AppUpdater& AppUpdater::shared()
{
    static AppUpdater updater(Backends::updateChecker());
    return updater;
}

AppUpdater::AppUpdater(UpdateChecker& checker, Clock now) : m_checker(checker), m_now(std::move(now))
{
    connect(&m_checker, &UpdateChecker::checked, this, &AppUpdater::finishCheck);
    m_nextAutomaticCheck.setSingleShot(true);
    connect(&m_nextAutomaticCheck, &QTimer::timeout, this, &AppUpdater::checkAutomaticallyWhenDue);
    // Queued, so that the creator can connect to the signals before the first one is emitted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            publishCanCheckForUpdates();
            checkAutomaticallyWhenDue();
        },
        Qt::QueuedConnection);
}

bool AppUpdater::hasFeed() const
{
    return m_checker.hasFeed();
}

void AppUpdater::checkForUpdates()
{
    if (!m_checker.hasFeed())
        return;
    // Set even when a check is already running, so a quiet check that now answers the user opens
    // its box on the user's window.
    m_askingWindow = QApplication::activeWindow();
    // A quiet check already running answers this request instead.
    if (m_checking)
        m_answersEveryOutcome = true;
    else
        startCheck(true);
}

bool AppUpdater::automaticallyChecksForUpdates() const
{
    return boolSetting(automaticChecksKey, false);
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    QSettings().setValue(automaticChecksKey, on);
    Q_EMIT automaticallyChecksForUpdatesChanged();
    checkAutomaticallyWhenDue();
}

void AppUpdater::publishCanCheckForUpdates()
{
    m_canCheckForUpdates = m_checker.hasFeed() && !m_checking;
    Q_EMIT canCheckForUpdatesChanged();
}

void AppUpdater::checkAutomaticallyWhenDue()
{
    // Each call plans afresh: switching automatic checks off leaves no timer behind, and a running
    // check plans the next one when it finishes.
    m_nextAutomaticCheck.stop();
    if (!automaticallyChecksForUpdates() || !m_checker.hasFeed() || m_checking)
        return;
    const QDateTime last = QSettings().value(lastCheckKey).toDateTime();
    const QDateTime now = m_now();
    // A last check in the future (the clock was set back) does not hold the next one off.
    const qint64 secondsSince = last.isValid() ? last.secsTo(now) : -1;
    // After 20 hours, 72000 seconds have passed and the timer waits the remaining 14400. A missing
    // or future last check gives a negative number and falls through to a check now, as does a
    // full 86400.
    if (secondsSince >= 0 && secondsSince < secondsBetweenAutomaticChecks) {
        m_nextAutomaticCheck.start(std::chrono::seconds(secondsBetweenAutomaticChecks - secondsSince));
        return;
    }
    m_askingWindow = nullptr;
    startCheck(false);
}

void AppUpdater::startCheck(bool answersEveryOutcome)
{
    m_nextAutomaticCheck.stop();
    m_answersEveryOutcome = answersEveryOutcome;
    // Set before `check()`, so that even an immediate answer would find the state complete.
    m_checking = true;
    // Stored at the start whatever the outcome, so a failed check also holds off the next
    // automatic one for a day.
    QSettings().setValue(lastCheckKey, m_now());
    publishCanCheckForUpdates();
    m_checker.check();
}

void AppUpdater::finishCheck(const UpdateCheckResult& result)
{
    // Must come first: publishing and planning below both read it, and would otherwise act as if
    // the check were still running.
    m_checking = false;
    publishCanCheckForUpdates();
    if (m_answersEveryOutcome || result.kind == UpdateCheckResult::Kind::Available)
        showResult(result);
    checkAutomaticallyWhenDue();
}

void AppUpdater::showResult(const UpdateCheckResult& result)
{
    // The pointer turns null if the window was deleted meanwhile. A hidden window is passed over
    // too, as a box attached to it would have nothing visible to sit on.
    QWidget* window = m_askingWindow && m_askingWindow->isVisible() ? m_askingWindow.data() : nullptr;
    QMessageBox* box = resultBox(result, window);
    if (window)
        box->open();
    else
        Backends::windowActivation().bringForward(*box);
}

#pragma once

// The software updater behind "Check for Updates…" and the settings window's "Updates" section: made
// at launch in the direct edition and on first use otherwise.
//
// `canCheckForUpdates` is false at creation and takes its first value one event-loop turn later: true
// while the build has an update feed and no check runs. Every assignment emits, changed or not.
//
// A check the user asks for always answers with a message box: window-modal on the window that was
// active when the check began, else a window of its own brought forward (asked from the tray).
// "Download" opens the update's page in the browser; nothing is downloaded or installed here.
//
// Automatic checks stay off until the user turns them on, so that nothing goes out on the network
// unasked. While on, the updater checks quietly at most once a day ("lastUpdateCheck" holds when
// the last check began) and speaks only when an update is found. GUI thread only.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;
class UpdateChecker;
struct UpdateCheckResult;

class AppUpdater final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    using Clock = std::function<QDateTime()>;

    // The updater of the build's update feed.
    static AppUpdater& shared();

    // `checker` must outlive the updater; `now` tells the time of automatic checks.
    explicit AppUpdater(UpdateChecker& checker, Clock now = &QDateTime::currentDateTimeUtc);

    // Whether "Check for Updates…" and "Check Now" are enabled.
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // Whether the build names an update feed at all; without one no check can ever run.
    bool hasFeed() const;
    // Checks and answers whatever the outcome; does nothing when the build has no update feed.
    void checkForUpdates();

    // The stored "automaticallyCheckForUpdates", off when missing. Writing it emits, changed or not,
    // so that a view shows the stored value.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();

private:
    void publishCanCheckForUpdates();
    void checkAutomaticallyWhenDue();
    void startCheck(bool answersEveryOutcome);
    void finishCheck(const UpdateCheckResult& result);
    void showResult(const UpdateCheckResult& result);

    UpdateChecker& m_checker;
    Clock m_now;
    bool m_canCheckForUpdates = false;
    bool m_checking = false;
    bool m_answersEveryOutcome = false;
    // The window active when the running check was asked for: its answer opens on it.
    QPointer<QWidget> m_askingWindow;
    QTimer m_nextAutomaticCheck;
};

#pragma once

// Grabs the screen through the desktop portal's Screenshot interface, the way a Wayland desktop
// lets a program read the screen: the portal answers later with the address of a PNG file it wrote.
// The file is read at once (another call, or another session, may reuse the same name), never
// trusted when it is older than the call, removed when this user may remove it, and decoded away
// from the GUI thread. The desktop decides what the picture shows; no other program's window can be
// listed, and grabs are made only through grabDesktop().
//
// A desktop may ask the user first (GNOME does, once): while it may be asking (`desktopMayAsk`),
// a picture is taken only after a call that just asks, whose picture is thrown away, so that the
// question is gone from the screen before the real picture is taken. A call that lets the user
// choose in the desktop's dialog waits as long as the user takes, and so does a question, up to
// `questionLimit`: a portal may drop a question it never answers (Debian 12's gives up after 25 s,
// its dialog left on screen), and a capture waiting for it would never end, so it ends quietly
// there, as if cancelled. Any other call that has had no answer within `timeout` fails with "The
// screen could not be captured: the desktop did not answer.". An answer to a call given up still
// counts, and the picture the desktop wrote for it is removed when it arrives. Every answer to a
// call that did not let the user choose tells whether the desktop lets us read the screen,
// reported to `onAccessAnswer`: true when a picture came back, false when the user refused (the
// cancel answer, or the failure answer along with a refusal in the permission store). Any other
// failure answer is the desktop's failure and says nothing of the permission.
//
// GUI thread.

#include "PortalRequest.h"
#include "ScreenGrabber.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <chrono>
#include <functional>
#include <memory>

class PortalPermissionStore;

class PortalScreenGrabber final : public QObject, public ScreenGrabber
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};
    static constexpr std::chrono::milliseconds defaultQuestionLimit{120000};

    // `choosesWindows`: the desktop's own dialog lets the user pick a window (GNOME, KDE).
    PortalScreenGrabber(QDBusConnection bus, PortalPermissionStore& store, bool choosesWindows,
                        std::chrono::milliseconds timeout = defaultTimeout,
                        std::chrono::milliseconds questionLimit = defaultQuestionLimit);

    std::function<void(bool allowed)> onAccessAnswer;
    // Whether the permission is not known to be granted, so that the desktop may ask the user.
    std::function<bool()> desktopMayAsk;

    Capabilities capabilities() const override;
    bool isAvailable() const override;
    void prepare(QScreen& screen, const QRect& pixels) override;
    void sync() override;
    QImage grab(QScreen& screen, const QRect& pixels) override;
    QImage grabWindow(quint32 window) override;
    QFuture<QImage> grabDesktop(bool userChooses) override;
    // A call only for the desktop's answer, which a desktop that asks gives through its question;
    // the picture is thrown away (the future holds a null image). One at a time: while one is open,
    // it is the one returned.
    QFuture<QImage> askDesktop();

    // Ends every call still waiting for the desktop, closing its dialogs; their futures are cancelled.
    // Done when the application quits.
    void cancelAll();

private:
    enum class Call
    {
        // Only for the answer; its picture is removed unread.
        Question,
        Picture,
        UserChooses,
    };

    QFuture<QImage> call(Call kind);
    QFuture<QImage> pictureAfterQuestion();
    void answer(const std::shared_ptr<QPromise<QImage>>& promise, const PortalRequest::Result& result,
                Call kind, const QDateTime& called);
    // Whether an answer other than a picture is the user's refusal.
    bool refused(uint response) const;
    void discardLateAnswer(uint response, const QVariantMap& results, const QDateTime& called);
    void tellAccess(bool allowed) const;

    QDBusConnection m_bus;
    PortalPermissionStore& m_store;
    bool m_choosesWindows;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_questionLimit;
    QFuture<QImage> m_question;
};

#pragma once

// Grabs the screen through the desktop portal's Screenshot interface, the way a Wayland desktop
// lets a program read the screen: the portal answers later with the address of a PNG file it wrote.
// The file is read at once (another call, or another session, may reuse the same name), never
// trusted when it is older than the call, removed when this user may remove it, and decoded away
// from the GUI thread. The desktop decides what the picture shows; no other program's window can be
// listed, and grabs are made only through grabDesktop().
//
// A desktop may ask the user first (GNOME does, once) and never answer when nobody does: a call that
// has had no answer within `timeout` fails with "The screen could not be captured: the desktop did
// not answer.". A call that lets the user choose in the desktop's dialog waits for the user. Every answer to a call that did not let the user choose is reported to
// `onAccessAnswer` (true when a picture came back, false when the desktop refused), which is how the
// permission learns the desktop's decision.
//
// GUI thread.

#include "PortalRequest.h"
#include "ScreenGrabber.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QPromise>
#include <chrono>
#include <functional>
#include <memory>

class PortalScreenGrabber final : public QObject, public ScreenGrabber
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    // `choosesWindows`: the desktop's own dialog lets the user pick a window (GNOME, KDE).
    PortalScreenGrabber(QDBusConnection bus, bool choosesWindows,
                        std::chrono::milliseconds timeout = defaultTimeout);

    std::function<void(bool allowed)> onAccessAnswer;

    Capabilities capabilities() const override;
    bool isAvailable() const override;
    void prepare(QScreen& screen, const QRect& pixels) override;
    void sync() override;
    QImage grab(QScreen& screen, const QRect& pixels) override;
    QImage grabWindow(quint32 window) override;
    QFuture<QImage> grabDesktop(bool userChooses) override;

    // Ends every call still waiting for the desktop, closing its dialogs; their futures are cancelled.
    // Done when the application quits.
    void cancelAll();

private:
    void answer(const std::shared_ptr<QPromise<QImage>>& promise, const PortalRequest::Result& result,
                bool userChooses, const QDateTime& called);
    static void cancelled(QPromise<QImage>& promise);

    QDBusConnection m_bus;
    bool m_choosesWindows;
    std::chrono::milliseconds m_timeout;
};

#pragma once

// The application's one way to the screen: still images of a whole screen or of one window, at the
// screen's pixel scale and without the pointer; cuts of an area or a window out of an image of the
// whole screen; and the windows a picker offers.
//
// A grabber that cannot leave a window out of a screen grab (X11) makes the service hide the
// application's own floating panels (every top-level CaptureOverlayPanel and QuickPreviewPanel,
// subclasses included) and shows them again afterwards without activating them; a panel closed or
// deleted meanwhile stays away. Without a compositing manager, what lay beneath a window that has
// just left the screen is repainted only after a while (other programs redraw on Expose, ours when
// the event loop runs), so a grab made within settleTime of one of our windows leaving the screen
// waits until the windows beneath have repainted the area it covered, as the RepaintWatch tells,
// and at most until settleTime has passed since it left. Hidden panels, any other window of ours
// being hidden and noteWindowLeftScreen() (which covers the whole screen) all count. With nothing
// gone recently the grab is made at once, and the returned future is already finished.
//
// A grabber that the desktop answers later (a Wayland portal) is asked once per capture, with our
// panels hidden until the desktop has answered, one turn of the event loop after they were hidden
// (the desktop composes its picture only after the request has reached it); its picture of the whole desktop is cut to the
// screen asked for, matched by the screens' places and scaled to that screen's pixels when the
// desktop's scale differs. A capture the user chooses in the desktop's own dialog is handed on as
// the desktop gave it, and a dialog the user cancelled cancels the future.
//
// Everything runs on the GUI thread. Results arrive as QFutures: the image, or a QuilloryError
// (CaptureError::noDisplay, or the display's own error) carrying its description.

#include "PickableWindow.h"
#include "Tarnel/Platform/ScreenGrabber.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QScreen;
class RepaintWatch;
class WindowLister;

class CaptureService final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds settleTime{50};

    // Without a repaint watch a grab after a departure waits the whole settleTime.
    CaptureService(ScreenGrabber& grabber, WindowLister& lister, RepaintWatch* repaints = nullptr);

    // The service on the platform's grabber, window list and repaint watch; made on first use, after
    // the application object.
    static CaptureService& shared();

    // What the grabber can do, which decides how a capture goes.
    ScreenGrabber::Capabilities capabilities() const;

    // Reserves and touches what grabbing each screen needs, so that the first capture is as quick
    // as the ones after it. Called once the global keys are armed.
    void prepare();

    // The whole screen. A screen that has gone is replaced by the current one of the same name,
    // else by the first screen.
    QFuture<QImage> captureFullScreen(QScreen* screen);
    // One window alone, when the grabber can grab one (capabilities().grabsOneWindow).
    QFuture<QImage> captureWindow(const PickableWindow& window);
    // What the user picks in the desktop's own dialog, when it has one
    // (capabilities().desktopChoosesWindow).
    QFuture<QImage> captureChosenByUser(QScreen* screen);

    // Front to back: the ordinary windows shown on the current desktop whose frames are more than
    // 40 × 40 points and meet the screen, without our own panels.
    std::vector<PickableWindow> pickableWindows(QScreen* screen) const;

    // Other code reports that one of its own windows has just left the screen (a menu closing);
    // the next grab waits for what lay beneath to be repainted.
    void noteWindowLeftScreen();

    // Cuts out of a frozen image of a whole screen, taken at the given scale. Both throw
    // CaptureError::noDisplay when nothing of the image lies there.
    static QImage cutArea(const QImage& frozen, const QRectF& rect, qreal scale);
    static QImage cutWindow(const QImage& frozen, const QRect& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingGrab
    {
        QString screenName;
        // Set for a grab of one window alone.
        std::optional<quint32> window;
        QPromise<QImage> promise;
        // Set for a grab the user chooses in the desktop's dialog.
        bool userChooses = false;
    };

    QFuture<QImage> schedule(QScreen* screen, std::optional<quint32> window, bool userChooses = false);
    void grabWhenSettled();
    void grabPending();
    QImage grab(const PendingGrab& pending);
    void askDesktop(PendingGrab pending);
    void desktopAnswered(PendingGrab& pending, const std::function<void()>& settle);
    void hideVisiblePanels();
    void showHiddenPanels();
    void noteDeparture(const QRegion& uncovered);

    ScreenGrabber& m_grabber;
    WindowLister& m_lister;
    RepaintWatch* m_repaints;
    std::deque<PendingGrab> m_pending;
    std::vector<QPointer<QWidget>> m_hiddenPanels;
    std::optional<std::chrono::steady_clock::time_point> m_lastDeparture;
    // In root pixels: what the windows that left since the last grab covered.
    QRegion m_uncovered;
    QTimer m_settleTimer;
    // Grabs asked of the desktop and not answered yet; our panels come back when none is left.
    int m_desktopGrabs = 0;
};

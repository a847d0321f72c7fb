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
// the event loop runs), so a grab waits settleTime after the last of our windows left the screen.
// Hidden panels, any other window of ours being hidden and noteWindowLeftScreen() all count. With
// nothing gone recently the grab is made at once, and the returned future is already finished.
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
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

class QScreen;
class WindowLister;

class CaptureService final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds settleTime{50};

    CaptureService(ScreenGrabber& grabber, WindowLister& lister);

    // The service on the platform's grabber and window list; made on first use, after the
    // application object.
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
    };

    QFuture<QImage> schedule(QScreen* screen, std::optional<quint32> window);
    void grabWhenSettled();
    void grabPending();
    QImage grab(const PendingGrab& pending);
    void hideVisiblePanels();
    void showHiddenPanels();

    ScreenGrabber& m_grabber;
    WindowLister& m_lister;
    std::deque<PendingGrab> m_pending;
    std::vector<QPointer<QWidget>> m_hiddenPanels;
    std::optional<std::chrono::steady_clock::time_point> m_lastDeparture;
    QTimer m_settleTimer;
};

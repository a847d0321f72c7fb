#pragma once

// Runs one screen capture from the request to the hand-off of the finished image. Every way of
// starting a capture ends in start(). The coordinator asks the system whether it may read the
// screen (a refusal asks for access again and explains where to grant it), takes the screen under
// the pointer, and hands the image to AppState::didCapture, which stores it and shows what follows.
// A capture that fails ends in "Capture failed: " and the reason on the message panel.
//
// How an area or a window is captured follows from what the screen grabber can do. A grabber that
// cannot leave our overlay out of a grab (X11) gets a frozen screen: the whole screen is grabbed
// first (for a window, together with the list of its windows), the overlay shows that image, and the
// chosen rectangle or window frame is cut from it. The user gets exactly what they saw, and nothing
// is grabbed after the overlay goes. The display is given the frozen screen, dimmed, as the overlay
// window's background and shows the window before our own first paint, however long that takes: the
// overlay's first frame is the frozen screen. The cut and the hand-off run on a later turn of the
// event loop than the overlay's dismissal, so that the screen beneath is repainted while the
// picture is stored.
// A grabber that leaves our windows out gets a translucent overlay over the live screen instead, and
// the screen is grabbed once the choice is made; one that grabs a window alone is asked for the
// picked window. A grabber that sees none of the other programs' windows cannot capture at all.
// Where windows cannot be listed (Wayland), a window is chosen in the desktop's own dialog when it
// has one, else dragged out as an area over the frozen screen, with a hint that says so. A dialog of
// the desktop that the user cancels ends the capture silently; a desktop that refuses to show the
// screen leads to the permission alert.
//
// The overlay bypasses the window manager, which therefore never gives it the keyboard: it grabs the
// keyboard instead, so that Esc reaches it. A keyboard held by another program would leave an
// overlay without Esc over a hidden pointer, so when the grab cannot be had within
// keyboardGrabTimeout the capture is cancelled. The pointer is not grabbed: the view gets the drag
// from the press, and other screens stay usable.
//
// Everything runs on the GUI thread; isCapturing() is the only guard against overlapping captures.
// It is false again before the hand-off runs, so the hand-off may start the next capture. Every way
// out (hand-off, cancel, Esc, failure, a removed screen) leaves no overlay and no keyboard grab.

#include "Tarnel/Capture/CaptureMode.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class CaptureOverlayPanel;
class CaptureService;
struct PickableWindow;
class FrozenScreenView;
class QMessageBox;
class QuilloryError;
class ScreenCaptureAccess;
class WindowBackdrop;

class CaptureCoordinator final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds keyboardGrabTimeout{500};

    // Without a backdrop the overlay shows once it has painted itself.
    CaptureCoordinator(CaptureService& service, ScreenCaptureAccess& access,
                       WindowBackdrop* backdrop = nullptr);
    ~CaptureCoordinator() override;

    // The coordinator of the shared capture service and the system's access; made on first use,
    // after the application object.
    static CaptureCoordinator& shared();

    // Where the user may allow a refused permission to read the screen.
    static QString permissionHelp();

    // Returns at once; the outcome is the hand-off, a message, the permission alert or nothing
    // (cancelled, no screen). Ignored while a capture runs.
    void start(CaptureMode mode);

    // From an accepted request until the image is handed off, the capture has failed or was
    // cancelled.
    bool isCapturing() const { return m_isCapturing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QImage&)> chooser(CaptureMode mode, const QScreen& screen);
    void whenGrabbed(QFuture<QImage> grab, std::function<void(const QImage&)> use);
    void withImage(const std::function<QImage()>& produce, const std::function<void(const QImage&)>& use);
    void selectArea(const QImage& frozen, const QPointF& initialPoint, const QString& hint);
    void pickWindow(const QImage& frozen);
    void showOverlay(std::unique_ptr<FrozenScreenView> view, Qt::CursorShape cursor);
    void takeKeyboard();
    void dismissOverlay();
    void cutAfterDismissal(const QImage& frozen, std::function<QImage(const QImage& screen)> cut);
    void grabWindowAfterDismissal(const PickableWindow& window);
    void cancel();
    void handOff(const QImage& image);
    void fail(const QuilloryError& error);
    void showPermissionAlert();

    CaptureService& m_service;
    ScreenCaptureAccess& m_access;
    WindowBackdrop* m_backdrop;
    bool m_isCapturing = false;
    // The screen of the running capture; it may go away meanwhile.
    QPointer<QScreen> m_screen;
    // Set while an overlay is on screen.
    QPointer<CaptureOverlayPanel> m_panel;
    // Retries the keyboard grab while the overlay is being mapped, until the deadline.
    QTimer m_keyboardRetry;
    QDeadlineTimer m_keyboardDeadline;
    // The permission alert while it is up: a refused request raises it again instead of a second.
    QPointer<QMessageBox> m_alert;
};

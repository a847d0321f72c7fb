#pragma once

// Takes still images of the screen. Grabs leave the pointer out, come back at the screen's own pixel
// scale (device-pixel ratio 1) and belong to the caller: a later grab never changes them.
//
// A backend says what its grabs can do, and the capture flow is chosen from that: whether the
// screen must be frozen before an overlay is shown, whether our own panels must be hidden for a
// grab, whether a picked window is grabbed alone or cut out of the whole screen, and whether the
// grab is made at once or answered later by the desktop (Wayland's portal).

#include <QFuture>
#include <QImage>
#include <QRect>

class QScreen;

class ScreenGrabber
{
public:
    struct Capabilities
    {
        // A grab of the screen shows every program's windows, not only this application's.
        bool seesOtherWindows = false;
        // A grab leaves the application's own panels out, so nothing has to be hidden first.
        bool leavesOutOwnWindows = false;
        // One window can be grabbed alone, whatever covers it (grabWindow()).
        bool grabsOneWindow = false;
        // Other programs' windows can be listed with their frames, so a window picker can offer them.
        bool listsWindows = false;
        // Grabs are answered later by the desktop, each a picture of the whole desktop
        // (grabDesktop()); grab() and grabWindow() are not available.
        bool answersLater = false;
        // The desktop lets the user choose a window, or an area, in a dialog of its own
        // (grabDesktop() with userChooses).
        bool desktopChoosesWindow = false;
    };

    virtual ~ScreenGrabber() = default;

    virtual Capabilities capabilities() const = 0;

    // Whether there is a display to grab from; every other call needs one.
    virtual bool isAvailable() const = 0;
    // Makes the first grab of this rectangle of the screen as quick as the ones after it, by
    // reserving and touching the memory such a grab needs.
    virtual void prepare(QScreen& screen, const QRect& pixels) = 0;
    // Returns once the display has carried out every request sent to it so far (a window hidden
    // just before is then off the screen).
    virtual void sync() = 0;
    // The pixels of a rectangle given in the screen's own pixels (origin at its top-left corner).
    // Throws QuilloryError when the display refuses.
    virtual QImage grab(QScreen& screen, const QRect& pixels) = 0;
    // The window with this id alone, at its own pixel size. Throws QuilloryError when the display
    // refuses or the backend cannot grab one window alone.
    virtual QImage grabWindow(quint32 window) = 0;
    // A grab the desktop answers later: the whole desktop, every screen in one picture at the
    // desktop's pixel scale, or with `userChooses` what the user picked in the desktop's own dialog.
    // The future fails with a QuilloryError, and is cancelled when the user cancelled the dialog.
    // Throws QuilloryError when the backend grabs at once instead.
    virtual QFuture<QImage> grabDesktop(bool userChooses) = 0;
};

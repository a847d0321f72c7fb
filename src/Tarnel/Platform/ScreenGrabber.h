#pragma once

// Takes still images of the screen. Grabs leave the pointer out, come back at the screen's own pixel
// scale (device-pixel ratio 1) and belong to the caller: a later grab never changes them.

#include <QImage>
#include <QRect>

class QScreen;

class ScreenGrabber
{
public:
    virtual ~ScreenGrabber() = default;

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
};

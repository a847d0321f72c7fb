#pragma once

// Grabs the screen from the X server. The fast road is MIT-SHM: the server writes the pixels into
// one shared segment kept for the whole process, and they are copied from there into an image of
// our own (the next grab overwrites the segment). Copying is one pass that also sets the pad byte,
// which the server may leave 0 where RGB32 wants 0xff. A display without MIT-SHM (a remote one)
// answers plain GetImage requests in horizontal bands; a root visual other than 24/32-bit TrueColor
// goes through Qt's own screen grab.
//
// Fresh memory costs a page fault per 4 KiB, more than the grab itself at 5K, so the segment and
// up to two finished images per prepared screen size are reused: a grab writes into such an image
// again once every copy handed out before has been dropped.

#include "ScreenGrabber.h"
#include "X11SharedSegment.h"

#include <cstddef>
#include <vector>

struct xcb_connection_t;

class X11ScreenGrabber final : public ScreenGrabber
{
public:
    // Uses Qt's connection; unavailable on any other platform.
    X11ScreenGrabber();
    X11ScreenGrabber(const X11ScreenGrabber&) = delete;
    X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

    Capabilities capabilities() const override;
    bool isAvailable() const override;
    void prepare(QScreen& screen, const QRect& pixels) override;
    void sync() override;
    QImage grab(QScreen& screen, const QRect& pixels) override;
    QImage grabWindow(quint32 window) override;
    QFuture<QImage> grabDesktop(bool userChooses) override;

private:
    QRect clippedToRoot(const QRect& rootPixels);
    int bytesPerLine(int width) const;
    QImage grabThroughSharedMemory(const QRect& rootPixels);
    QImage grabInBands(const QRect& rootPixels);
    QImage grabThroughQt(QScreen& screen, const QRect& pixels);
    template <typename Fill>
    QImage filledImage(const QSize& size, const Fill& fill);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    QSize m_rootSize;
    int m_bitsPerPixel = 0;
    int m_scanlinePad = 0;
    // Root pixels are 32-bit words 0x??RRGGBB in this machine's byte order, as RGB32 rows are.
    bool m_rootIsRgb32 = false;
    bool m_sharedMemory = false;
    X11SharedSegment m_segment;
    std::vector<QImage> m_spareImages;
};

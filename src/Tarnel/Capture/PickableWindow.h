#pragma once

// One window that the window picker offers.

#include <QRect>
#include <QRectF>
#include <QString>

#include "QuilloryCore/Geometry.h"

struct PickableWindow
{
    // The X window id of the client.
    quint32 id = 0;
    // The frame in points of the screen's own space (origin at its top-left corner, y down); it may
    // reach past the screen.
    QRectF localFrame;
    // "application — title", either alone, or empty.
    QString title;
    // The frame in the screen's pixels: what CaptureService::cutWindow cuts out of a frozen image of
    // that screen.
    QRect window;

    friend bool operator==(const PickableWindow& a, const PickableWindow& b)
    {
        return a.id == b.id && Geometry::equal(a.localFrame, b.localFrame) && a.title == b.title &&
               a.window == b.window;
    }
};

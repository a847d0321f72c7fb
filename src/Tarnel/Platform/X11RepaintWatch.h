#pragma once

// Watches the screen's drawing with the Damage extension on the root window, on Qt's connection, so
// that the watch is ordered after the unmapping that uncovered the area. The windows showing in the
// area are read from the root's children once the watch runs; drawing that the display did for them
// while unmapping (their backgrounds) happened before and does not count, so a window counts as
// repainted only once its own program has drawn there.

#include "RepaintWatch.h"

#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

class X11RepaintWatch final : public RepaintWatch, private QAbstractNativeEventFilter
{
public:
    // Uses Qt's connection; on any other platform, or without Damage, a watch never ends by itself.
    X11RepaintWatch();
    ~X11RepaintWatch() override;
    X11RepaintWatch(const X11RepaintWatch&) = delete;
    X11RepaintWatch& operator=(const X11RepaintWatch&) = delete;

    void watch(const QRegion& uncovered, std::function<void()> repainted) override;
    void cancel() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    QRegion windowsShowing() const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    // The Damage extension's first event code; 0 without the extension.
    quint8 m_firstEvent = 0;
    // Set while a watch runs.
    quint32 m_damage = 0;
    // The low bits of the sequence number of the damage object's creation.
    quint16 m_creation = 0;
    QRegion m_waitingFor;
    std::function<void()> m_repainted;
};

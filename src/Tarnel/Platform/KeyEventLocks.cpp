/*
 * Reads Caps Lock from a key event's native X11 modifier bits; false elsewhere.
 */
#include "KeyEventLocks.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <xcb/xproto.h>

bool isCapsLockOn(const QKeyEvent& event)
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (event.nativeModifiers() & XCB_MOD_MASK_LOCK);
}

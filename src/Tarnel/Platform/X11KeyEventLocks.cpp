/*
 * Reads Caps Lock from the state stored in the event, without asking the X server.
 */
#include "X11KeyEventLocks.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <xcb/xproto.h>

bool X11KeyEventLocks::isCapsLockOn(const QKeyEvent& event) const
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (event.nativeModifiers() & XCB_MOD_MASK_LOCK);
}

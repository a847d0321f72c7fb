/*
 * Brings a window to the front by asking the window manager to activate it, with the newest
 * user-input time known. The event filter folds the times of the application's own presses into
 * one stored value, and newestInputTime() merges that with what the outside source reports at the
 * moment of asking. bringForward() restores, shows and raises the window before it sends the
 * request, and leaves activation to Qt when the request cannot be sent.
 */
#include "X11WindowActivation.h"

#include "X11Connection.h"

#include <QApplication>
#include <QInputEvent>
#include <QWidget>
#include <algorithm>
#include <xcb/xcb.h>

using X11Connection::atom;
using X11Connection::Reply;

namespace {

// X time stamps are milliseconds that wrap around after 49 days: the later of two is the one less
// than half the range ahead. 0 stands for no time at all.
quint32 newer(quint32 a, quint32 b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    // The difference wraps as the stamps do: a = 0xfffffff0 and b = 0x10 give b - a = 0x20, which
    // is positive, so b is the newer although the smaller number.
    return qint32(b - a) > 0 ? b : a;
}

// eventFilter() casts to QInputEvent on the strength of this answer, so a type added here must
// belong to that class.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// Whether the running window manager lists the request among those it supports.
bool windowManagerActivates(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow)
{
    constexpr quint32 supportedLongs = 4096;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"),
                                                XCB_ATOM_ATOM, 0, supportedLongs),
                               nullptr));
    // A property that does not exist is answered with format 0, so it ends here too.
    if (!reply || reply->format != 32)
        return false;
    const auto* supported = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(supported, supported + count, activeWindow) != supported + count;
}

// Sends _NET_ACTIVE_WINDOW for the window; false when nobody would take it.
bool requestActivation(const QWidget& window, quint32 time)
{
    xcb_connection_t* connection = X11Connection::qtConnection();
    if (!connection)
        return false;
    const xcb_window_t root = X11Connection::defaultScreen(connection)->root;
    const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    if (activeWindow == XCB_ATOM_NONE || !windowManagerActivates(connection, root, activeWindow))
        return false;
    constexpr quint32 sourceApplication = 1;
    const QWidget* current = QApplication::activeWindow();
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = activeWindow;
    message.data.data32[0] = sourceApplication;
    message.data.data32[1] = time;
    message.data.data32[2] = current ? xcb_window_t(current->winId()) : xcb_window_t(XCB_WINDOW_NONE);
    // Sent to the root with these two masks, the message reaches the client that manages the
    // root's children: the window manager.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // xcb only queues requests; without the flush this one could wait until something else is
    // sent.
    xcb_flush(connection);
    return true;
}

} // namespace

X11WindowActivation::X11WindowActivation()
{
    qApp->installEventFilter(this);
}

void X11WindowActivation::setOutsideInputTime(std::function<quint32()> newestTime)
{
    m_outsideInputTime = std::move(newestTime);
}

quint32 X11WindowActivation::newestInputTime() const
{
    return newer(m_ownInputTime, m_outsideInputTime ? m_outsideInputTime() : 0);
}

void X11WindowActivation::bringForward(QWidget& window)
{
    // Clears the minimized bit alone, so a maximized window comes back maximized.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    if (!requestActivation(window, newestInputTime()))
        window.activateWindow();
}

bool X11WindowActivation::eventFilter(QObject*, QEvent* event)
{
    if (isUserInput(event->type()))
        m_ownInputTime = newer(m_ownInputTime, quint32(static_cast<QInputEvent*>(event)->timestamp()));
    // The filter only watches: true would keep the event from its receiver.
    return false;
}

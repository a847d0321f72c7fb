/*
 * Asks the X server for the owner of the default screen's compositing selection. Each call waits
 * for the server, first for the atom and then for its owner, so the answer is current; a failed
 * request counts as not running.
 */
#include "X11CompositingManager.h"

#include "X11Connection.h"

#include <QByteArray>
#include <xcb/xcb.h>

using X11Connection::Reply;

bool X11CompositingManager::isRunning()
{
    xcb_connection_t* connection = X11Connection::qtConnection();
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(X11Connection::defaultScreenNumber());
    const xcb_atom_t selection = X11Connection::atom(connection, name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

/*
 * Takes a snapshot of the windows on the X server, front to back, and reduces it to those a picker
 * offers. windows() first reads the stacking order and the current desktop from the root window,
 * then turns each listed id into an X11ClientWindow record, and offered() filters the records.
 * Both reading steps send all their requests before they wait for an answer, and cookies match the
 * answers to the requests. They share the atoms that the constructor looks up once.
 */
#include "X11WindowLister.h"

#include <algorithm>
#include <utility>

#include <xcb/xcb.h>

#include "X11Connection.h"

using X11Connection::Reply;

namespace {

// Limits on what other programs' properties may make us read: 65536 windows, 4 KiB of text.
constexpr quint32 windowListLongs = 1u << 16;
// The protocol counts property lengths in 32-bit units: 1024 * 4 = 4096 bytes. readClients() uses
// the same limit for lists of atoms, where it means 1024 atoms.
constexpr quint32 textLongs = 1024;

using PropertyReply = Reply<xcb_get_property_reply_t>;

// Only queues the request; the cookie has to be handed to answer() later. The first 0 keeps the
// server from deleting the property, the last one starts reading at its beginning.
xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, quint32 window, quint32 property,
                                      quint32 type, quint32 longs)
{
    return xcb_get_property(connection, 0, window, property, type, 0, longs);
}

// Waits for the reply. With no place given for an error, xcb drops it, so a window that has gone
// shows up as an empty reply.
PropertyReply answer(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    return PropertyReply(xcb_get_property_reply(connection, cookie, nullptr));
}

// Serves atoms and window ids as well, since they are 32-bit values too. The result is empty for a
// failed request, a missing property and one of another type than asked for, which the server
// answers without its value. The length is in bytes: 12 bytes make 3 values.
std::vector<quint32> cardinals(const PropertyReply& reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return std::vector<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The bytes are copied undecoded, with the length taken from the reply because property text need
// not end in a null byte.
QByteArray text(const PropertyReply& reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

X11WindowLister::X11WindowLister() : m_connection(X11Connection::qtConnection())
{
    if (!m_connection)
        return;
    m_root = X11Connection::defaultScreen(m_connection)->root;
    // Ties each field to its atom's name. cookies[i] below belongs to names[i], so a further atom
    // needs a field and one line here.
    const std::pair<quint32*, const char*> names[] = {
        {&m_atoms.supportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&m_atoms.clientListStacking, "_NET_CLIENT_LIST_STACKING"},
        {&m_atoms.currentDesktop, "_NET_CURRENT_DESKTOP"},
        {&m_atoms.windowType, "_NET_WM_WINDOW_TYPE"},
        {&m_atoms.windowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&m_atoms.windowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&m_atoms.state, "_NET_WM_STATE"},
        {&m_atoms.stateHidden, "_NET_WM_STATE_HIDDEN"},
        {&m_atoms.desktop, "_NET_WM_DESKTOP"},
        {&m_atoms.frameExtents, "_NET_FRAME_EXTENTS"},
        {&m_atoms.gtkFrameExtents, "_GTK_FRAME_EXTENTS"},
        {&m_atoms.netWmName, "_NET_WM_NAME"},
        {&m_atoms.utf8String, "UTF8_STRING"},
    };
    // All names are sent before the first reply is read, so the whole table costs one round trip
    // instead of one for each name.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [atom, name] : names)
        cookies.push_back(xcb_intern_atom(m_connection, 0, qstrlen(name), name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        *names[i].first = reply ? reply->atom : 0;
    }
}

std::vector<WindowLister::Window> X11WindowLister::windows()
{
    if (!m_connection)
        return {};
    const Stacking stacking = readStacking();
    return offered(readClients(stacking.frontToBack), stacking.currentDesktop);
}

// Keeps the order given and needs no connection, as it works on the records alone. A window has to
// pass all three tests; an unknown current desktop is passed on for isShownOn() to judge.
std::vector<WindowLister::Window> X11WindowLister::offered(const std::vector<X11ClientWindow>& frontToBack,
                                                           std::optional<quint32> currentDesktop)
{
    std::vector<Window> windows;
    for (const X11ClientWindow& client : frontToBack) {
        const QRect frame = client.frame();
        if (client.isOrdinary() && client.isShownOn(currentDesktop) && !frame.isEmpty())
            windows.push_back(Window{client.id, frame, client.label()});
    }
    return windows;
}

X11WindowLister::Stacking X11WindowLister::readStacking() const
{
    // These four requests go out together, so the answers below cost one wait.
    const auto check = askProperty(m_connection, m_root, m_atoms.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    const auto clients =
        askProperty(m_connection, m_root, m_atoms.clientListStacking, XCB_ATOM_WINDOW, windowListLongs);
    const auto desktop = askProperty(m_connection, m_root, m_atoms.currentDesktop, XCB_ATOM_CARDINAL, 1);
    const auto tree = xcb_query_tree(m_connection, m_root);

    const bool ewmh = !cardinals(answer(m_connection, check)).empty();
    const PropertyReply clientsReply = answer(m_connection, clients);
    const std::vector<quint32> currentDesktop = cardinals(answer(m_connection, desktop));
    const Reply<xcb_query_tree_reply_t> treeReply(xcb_query_tree_reply(m_connection, tree, nullptr));

    Stacking stacking;
    // The type tells an empty list from a missing one: a window manager with no windows still
    // answers with type WINDOW, and its empty list stands instead of the root's children.
    if (ewmh && clientsReply && clientsReply->type == XCB_ATOM_WINDOW) {
        stacking.frontToBack = cardinals(clientsReply);
    } else if (treeReply) {
        const xcb_window_t* children = xcb_query_tree_children(treeReply.get());
        stacking.frontToBack.assign(children, children + xcb_query_tree_children_length(treeReply.get()));
    }
    // Both lists run bottom to top.
    std::reverse(stacking.frontToBack.begin(), stacking.frontToBack.end());
    // Left unset when the property is missing, because 0 is itself a valid desktop number, that of
    // the first desktop.
    if (!currentDesktop.empty())
        stacking.currentDesktop = currentDesktop.front();
    return stacking;
}

// The result keeps the order of the ids but may be shorter, so its positions do not match theirs.
std::vector<X11ClientWindow> X11WindowLister::readClients(const std::vector<quint32>& ids) const
{
    // The cookies of one window. They are filled in by position below, and the property cookies
    // share one type, so two of them swapped would still compile and mix up the answers.
    struct Requests
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t type, state, desktop, frameExtents, gtkFrameExtents, wmClass, netWmName,
            wmName;
    };
    std::vector<Requests> requests;
    requests.reserve(ids.size());
    for (const quint32 id : ids) {
        const auto property = [&](quint32 atom, quint32 type, quint32 longs) {
            return askProperty(m_connection, id, atom, type, longs);
        };
        // The geometry's own position is relative to the parent, which may be the window manager's
        // frame. Hence the translation of the window's corner to the root: in a frame at (100, 50)
        // with a 24-pixel title bar, the geometry says (0, 24) and the translation (100, 74).
        requests.push_back(Requests{
            xcb_get_window_attributes(m_connection, id),
            xcb_get_geometry(m_connection, id),
            xcb_translate_coordinates(m_connection, id, m_root, 0, 0),
            property(m_atoms.windowType, XCB_ATOM_ATOM, textLongs),
            property(m_atoms.state, XCB_ATOM_ATOM, textLongs),
            property(m_atoms.desktop, XCB_ATOM_CARDINAL, 1),
            property(m_atoms.frameExtents, XCB_ATOM_CARDINAL, 4),
            property(m_atoms.gtkFrameExtents, XCB_ATOM_CARDINAL, 4),
            property(XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, textLongs),
            property(m_atoms.netWmName, XCB_GET_PROPERTY_TYPE_ANY, textLongs),
            property(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, textLongs),
        });
    }

    std::vector<X11ClientWindow> clients;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Every answer is read, also for a window that has gone meanwhile, so none is left queued.
        const Requests& asked = requests[i];
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, asked.attributes, nullptr));
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, asked.geometry, nullptr));
        const Reply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(m_connection, asked.position, nullptr));
        const std::vector<quint32> types = cardinals(answer(m_connection, asked.type));
        const std::vector<quint32> states = cardinals(answer(m_connection, asked.state));
        const std::vector<quint32> desktop = cardinals(answer(m_connection, asked.desktop));
        const std::vector<quint32> frameExtents = cardinals(answer(m_connection, asked.frameExtents));
        const std::vector<quint32> gtkFrameExtents = cardinals(answer(m_connection, asked.gtkFrameExtents));
        const PropertyReply wmClass = answer(m_connection, asked.wmClass);
        const PropertyReply netWmName = answer(m_connection, asked.netWmName);
        const PropertyReply wmName = answer(m_connection, asked.wmName);
        // Without these three replies there is nothing to place, while a missing property merely
        // leaves its field empty. Windows with override_redirect, such as menus and tooltips,
        // bypass the window manager; they turn up when the root's children are listed.
        if (!attributes || !geometry || !position || attributes->override_redirect)
            continue;

        X11ClientWindow client;
        client.id = ids[i];
        client.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // Windows list their types in order of preference, and only the first counts here: an
        // unknown type followed by the normal one gives Other. With no type at all the record
        // keeps its default.
        if (!types.empty()) {
            client.type = types.front() == m_atoms.windowTypeNormal   ? X11ClientWindow::Type::Normal
                          : types.front() == m_atoms.windowTypeDialog ? X11ClientWindow::Type::Dialog
                                                                      : X11ClientWindow::Type::Other;
        }
        client.hidden = std::find(states.begin(), states.end(), m_atoms.stateHidden) != states.end();
        if (!desktop.empty())
            client.desktop = desktop.front();
        client.clientRect = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
        client.frameExtents = X11ClientWindow::extents(frameExtents);
        client.clientSideShadow = X11ClientWindow::extents(gtkFrameExtents);
        client.wmClass = text(wmClass);
        client.netWmName = text(netWmName);
        client.wmName = text(wmName);
        // WM_NAME was asked for with any type, so the reply's type is what tells UTF-8 text from
        // an older encoding.
        client.wmNameIsUtf8 = wmName && wmName->type == m_atoms.utf8String;
        clients.push_back(std::move(client));
    }
    return clients;
}

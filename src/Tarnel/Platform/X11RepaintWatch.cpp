#include "X11RepaintWatch.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <utility>
#include <vector>
#include <xcb/damage.h>

using X11Connection::Reply;

namespace {

// The extension must be told which version we speak before its first request.
bool offersDamage(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return false;
    const Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    return bool(version);
}

} // namespace

X11RepaintWatch::X11RepaintWatch() : m_connection(X11Connection::qtConnection())
{
    if (!m_connection || !offersDamage(m_connection))
        return;
    m_root = X11Connection::defaultScreen(m_connection)->root;
    m_firstEvent = xcb_get_extension_data(m_connection, &xcb_damage_id)->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11RepaintWatch::~X11RepaintWatch()
{
    if (QCoreApplication::instance())
        cancel();
}

// The damage object is made before the windows are read, so that nothing drawn after the list was
// made can be missed. Made, it reports the whole root as damaged at once: events that carry the
// creation's sequence number are left out, which may leave out drawing done just then as well and
// so at worst lets the caller's bound end the wait.
void X11RepaintWatch::watch(const QRegion& uncovered, std::function<void()> repainted)
{
    cancel();
    if (!m_firstEvent)
        return;
    m_damage = xcb_generate_id(m_connection);
    m_creation = quint16(
        xcb_damage_create(m_connection, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES).sequence);
    m_waitingFor = uncovered & windowsShowing();
    if (m_waitingFor.isEmpty()) {
        cancel();
        repainted();
        return;
    }
    m_repainted = std::move(repainted);
    xcb_flush(m_connection);
}

void X11RepaintWatch::cancel()
{
    m_repainted = nullptr;
    m_waitingFor = QRegion();
    if (!m_damage)
        return;
    xcb_damage_destroy(m_connection, std::exchange(m_damage, 0));
    xcb_flush(m_connection);
}

bool X11RepaintWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_firstEvent)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_DAMAGE_NOTIFY)
        return false;
    const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
    if (m_damage && damage->damage == m_damage && damage->sequence != m_creation) {
        m_waitingFor -= QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
        if (m_waitingFor.isEmpty()) {
            const std::function<void()> repainted = std::move(m_repainted);
            cancel();
            repainted();
        }
    }
    return true;
}

// The frames of the viewable top-level windows, in root pixels. Each is asked for before any answer
// is read, so the list costs about one round trip.
QRegion X11RepaintWatch::windowsShowing() const
{
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return QRegion();
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> cookies;
    for (int i = 0; i < count; ++i)
        cookies.emplace_back(xcb_get_window_attributes(m_connection, children[i]),
                             xcb_get_geometry(m_connection, children[i]));
    QRegion showing;
    for (const auto& [attributesCookie, geometryCookie] : cookies) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr));
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, geometryCookie, nullptr));
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            showing += QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                             geometry->height + 2 * geometry->border_width);
    }
    return showing;
}

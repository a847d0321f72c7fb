#pragma once

// Another program on the test display: a connection of its own that makes plain X windows with
// exactly the properties a test needs (class, title, size, colour) and asks what the window manager
// made of them. Its windows go when it does.

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QRgb>
#include <QTest>
#include <bit>
#include <optional>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

class X11TestClient
{
public:
    X11TestClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~X11TestClient() { xcb_disconnect(m_connection); }
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    // The test script starts the window manager beside the first test, and a window mapped while it
    // starts may never be managed: wait until a probe window is.
    bool waitForWindowManager()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const quint32 probe = createWindow({.rect = QRect(0, 0, 10, 10)});
            const bool managed = QTest::qWaitFor([&] { return frameExtents(probe).has_value(); }, 500);
            xcb_destroy_window(m_connection, probe);
            xcb_flush(m_connection);
            if (managed)
                return true;
        }
        return false;
    }

    struct Window
    {
        QRect rect = {};
        QRgb colour = 0;
        // Empty leaves WM_CLASS or _NET_WM_NAME unset.
        QByteArray wmClass = {};
        QByteArray title = {};
        // Left alone by the window manager: exactly where and as large as asked.
        bool overrideRedirect = false;
    };

    // Maps a window that the X server fills with the colour.
    quint32 createWindow(const Window& spec)
    {
        const quint32 window = xcb_generate_id(m_connection);
        const quint32 values[] = {pixel(spec.colour), spec.overrideRedirect};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, spec.rect.x(),
                          spec.rect.y(), spec.rect.width(), spec.rect.height(), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        // A user-specified position and size, which the window manager keeps.
        const quint32 sizeHints[18] = {1 | 2, quint32(spec.rect.x()), quint32(spec.rect.y()),
                                       quint32(spec.rect.width()), quint32(spec.rect.height())};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        if (!spec.wmClass.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                                XCB_ATOM_STRING, 8, spec.wmClass.size(), spec.wmClass.constData());
        if (!spec.title.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                                atom("UTF8_STRING"), 8, spec.title.size(), spec.title.constData());
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        return window;
    }

    void setColour(quint32 window, QRgb colour)
    {
        const quint32 values[] = {pixel(colour)};
        xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXEL, values);
        xcb_clear_area(m_connection, 0, window, 0, 0, 0, 0);
        xcb_flush(m_connection);
    }

    // Waits until the window manager has framed the window, then sizes the client so that the
    // frame the user sees has exactly this size.
    bool resizeFrame(quint32 window, const QSize& frame)
    {
        std::optional<QMargins> extents;
        if (!QTest::qWaitFor([&] { return (extents = frameExtents(window)).has_value(); }, 3000))
            return false;
        const quint32 size[] = {quint32(frame.width() - extents->left() - extents->right()),
                                quint32(frame.height() - extents->top() - extents->bottom())};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(m_connection);
        return true;
    }

    // Takes the keyboard for this program, as another program may hold it; false when another
    // client holds it already.
    bool grabKeyboard()
    {
        xcb_grab_keyboard_reply_t* reply =
            xcb_grab_keyboard_reply(m_connection,
                                    xcb_grab_keyboard(m_connection, 0, m_screen->root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        return grabbed;
    }

    void ungrabKeyboard()
    {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // Whether the window has been taken in by another window (a frame, a tray) rather than being a
    // child of the root window.
    bool isReparented(quint32 window)
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        const bool reparented = tree && tree->parent != tree->root;
        std::free(tree);
        return reparented;
    }

    // Whether another client holds the keyboard now.
    bool keyboardIsHeld()
    {
        if (!grabKeyboard())
            return true;
        ungrabKeyboard();
        return false;
    }

    // Whether a window that the window manager leaves alone covers the whole screen, as the capture
    // overlay does. A held keyboard alone does not tell: a hot key's own grab holds it while the key
    // is down.
    bool screenIsCoveredByOverlay()
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr);
        bool covered = false;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !covered; ++i)
            covered = isOverlayOverScreen(children[i]);
        std::free(tree);
        return covered;
    }

    // Grabs the key with exactly these modifiers for the whole display, as a program with a global
    // shortcut of its own does; false when the X server refuses.
    bool grabKey(xcb_keysym_t keysym, quint16 modifiers)
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, keysym);
        xcb_generic_error_t* error =
            keycodes ? xcb_request_check(m_connection,
                                         xcb_grab_key_checked(m_connection, false, m_screen->root, modifiers,
                                                              keycodes[0], XCB_GRAB_MODE_ASYNC,
                                                              XCB_GRAB_MODE_ASYNC))
                     : nullptr;
        const bool grabbed = keycodes && !error;
        std::free(error);
        std::free(keycodes);
        xcb_key_symbols_free(symbols);
        return grabbed;
    }

    std::optional<QMargins> frameExtents(quint32 window)
    {
        const std::vector<quint32> e = cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
        if (e.size() != 4)
            return std::nullopt;
        return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    }

    // The windows the window manager manages (mapped, not withdrawn) with this _NET_WM_NAME.
    std::vector<quint32> managedWindows(const QByteArray& title)
    {
        std::vector<quint32> found;
        for (const quint32 window :
             cardinals(m_screen->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, managedLimit)) {
            if (this->title(window) == title)
                found.push_back(window);
        }
        return found;
    }

    // How many windows the window manager manages.
    std::size_t managedWindowCount()
    {
        return cardinals(m_screen->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, managedLimit).size();
    }

    // The window's _NET_WM_NAME.
    QByteArray title(quint32 window)
    {
        const std::vector<char> name = values<char>(window, "_NET_WM_NAME", atom("UTF8_STRING"), 8, 64);
        return QByteArray(name.data(), qsizetype(name.size()));
    }

    // Where the window's own area (without the frame) lies on the screen.
    QRect geometry(quint32 window)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0), nullptr);
        const QRect rect = geometry && origin
                               ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)
                               : QRect();
        std::free(geometry);
        std::free(origin);
        return rect;
    }

    // Where the shown windows that the window manager leaves alone (cards, panels, menus) lie.
    std::vector<QRect> unmanagedWindows()
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr);
        std::vector<QRect> found;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            if (attributes && attributes->override_redirect &&
                attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                found.push_back(geometry(children[i]));
            std::free(attributes);
        }
        std::free(tree);
        return found;
    }

    // Takes the selection with this name, as a compositing manager takes _NET_WM_CM_S0, for a window
    // of this program; held until the program goes. False when the server did not give it.
    bool ownSelection(const char* name)
    {
        const quint32 owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, m_screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, owner, atom(name), XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom(name)), nullptr);
        const bool owned = reply && reply->owner == owner;
        std::free(reply);
        return owned;
    }

    // Asks the window manager to close the window, as its close button does.
    void closeWindow(quint32 window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager, like the user
        xcb_send_event(m_connection, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

private:
    static constexpr quint32 managedLimit = 1024;

    // The root visual's pixel value for a colour (TrueColor of any depth).
    quint32 pixel(QRgb colour) const
    {
        for (auto depths = xcb_screen_allowed_depths_iterator(m_screen); depths.rem > 0;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& visual = *visuals.data;
                if (visual.visual_id == m_screen->root_visual)
                    return channel(qRed(colour), visual.red_mask) |
                           channel(qGreen(colour), visual.green_mask) |
                           channel(qBlue(colour), visual.blue_mask);
            }
        }
        return 0;
    }

    static quint32 channel(quint32 value, quint32 mask)
    {
        const int shift = std::countr_zero(mask);
        const quint32 largest = mask >> shift;
        return (value * largest + 127) / 255 << shift;
    }

    bool isOverlayOverScreen(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const bool covers = attributes && geometry && attributes->override_redirect &&
                            attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->x <= 0 &&
                            geometry->y <= 0 && geometry->x + geometry->width >= m_screen->width_in_pixels &&
                            geometry->y + geometry->height >= m_screen->height_in_pixels;
        std::free(attributes);
        std::free(geometry);
        return covers;
    }

    std::vector<quint32> cardinals(quint32 window, const char* name, quint32 type, quint32 longs)
    {
        return values<quint32>(window, name, type, 32, longs);
    }

    // The property's values if it has this type and format, up to `longs` 32-bit units of them.
    template <typename T>
    std::vector<T> values(quint32 window, const char* name, quint32 type, int format, quint32 longs)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, window, atom(name), type, 0, longs);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        std::vector<T> values;
        if (reply && reply->format == format) {
            const auto* first = static_cast<const T*>(xcb_get_property_value(reply));
            values.assign(first, first + xcb_get_property_value_length(reply) / sizeof(T));
        }
        std::free(reply);
        return values;
    }

    quint32 atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, qstrlen(name), name), nullptr);
        const quint32 atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
};

#pragma once

// Lists windows through the window manager's EWMH properties: _NET_CLIENT_LIST_STACKING gives the
// managed windows bottom to top; without an EWMH window manager the root's children stand in for
// it. Every property of every window is asked for before the first answer is read, so a list takes
// two round trips whatever its length.

#include <optional>

#include "WindowLister.h"
#include "X11ClientWindow.h"

struct xcb_connection_t;

class X11WindowLister final : public WindowLister
{
public:
    // Uses Qt's connection; lists nothing on any other platform.
    X11WindowLister();

    std::vector<Window> windows() override;

    // The windows a picker offers among clients given front to back, in that order.
    static std::vector<Window> offered(const std::vector<X11ClientWindow>& frontToBack,
                                       std::optional<quint32> currentDesktop);

private:
    struct Atoms
    {
        quint32 supportingWmCheck = 0;
        quint32 clientListStacking = 0;
        quint32 currentDesktop = 0;
        quint32 windowType = 0;
        quint32 windowTypeNormal = 0;
        quint32 windowTypeDialog = 0;
        quint32 state = 0;
        quint32 stateHidden = 0;
        quint32 desktop = 0;
        quint32 frameExtents = 0;
        quint32 gtkFrameExtents = 0;
        quint32 netWmName = 0;
        quint32 utf8String = 0;
    };
    struct Stacking
    {
        std::vector<quint32> frontToBack;
        std::optional<quint32> currentDesktop;
    };

    Stacking readStacking() const;
    std::vector<X11ClientWindow> readClients(const std::vector<quint32>& ids) const;

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    Atoms m_atoms;
};

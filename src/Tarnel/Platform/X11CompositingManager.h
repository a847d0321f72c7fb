#pragma once

// A compositing manager on X11 announces itself by owning the selection _NET_WM_CM_S<n> of the
// screen it composites. Without an X11 connection (offscreen, Wayland) none counts as running.

#include "CompositingManager.h"

class X11CompositingManager final : public CompositingManager
{
public:
    bool isRunning() override;
};

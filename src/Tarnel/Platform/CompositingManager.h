#pragma once

// Whether a compositing manager runs on the display: only then do the translucent parts of a window
// blend with what lies behind it; without one they show black. Asked anew each time, as one may
// start or stop at any moment. Tests install a fake; until then the display answers. GUI thread
// only.

#include "Tarnel/Platform/SharedSlot.h"

class CompositingManager : public SharedSlot<CompositingManager>
{
public:
    virtual ~CompositingManager() = default;

    virtual bool isRunning() = 0;

private:
    friend class SharedSlot<CompositingManager>;
    static CompositingManager& standIn();
};

#pragma once

// Tells when what lay beneath windows that have just left the screen has been drawn again. Without
// a compositing manager the display paints window backgrounds itself as it uncovers them, and each
// program redraws the rest of its windows when it hears of the exposure, at its own pace.

#include <QRegion>
#include <functional>

class RepaintWatch
{
public:
    virtual ~RepaintWatch() = default;

    // Call once the display has carried out the hiding of whatever covered `uncovered` (root-window
    // pixels). Calls `repainted` once, on the GUI thread, when every window showing there has drawn
    // over its part of the area since; at once when only the desktop's background shows there. A
    // window that redraws less than all of its part never ends the watch, nor does a display that
    // cannot tell: the caller bounds the wait. A new watch or cancel() ends the one before without
    // calling it.
    virtual void watch(const QRegion& uncovered, std::function<void()> repainted) = 0;
    virtual void cancel() = 0;
};

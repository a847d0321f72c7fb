#pragma once

// The quick editor of a fresh capture, as the application's capture hand-off reaches it. The
// quick-editor controller implements it and installs itself in the process-wide slot at launch;
// until then the slot holds a stand-in that opens nothing. GUI thread only.

#include "Tarnel/Platform/SharedSlot.h"

class Screenshot;

class QuickEditor : public SharedSlot<QuickEditor>
{
public:
    virtual ~QuickEditor() = default;

    // Opens the quick editor window of that screenshot, or brings its open window forward.
    virtual void open(Screenshot& screenshot) = 0;

private:
    friend class SharedSlot<QuickEditor>;
    static QuickEditor& standIn();
};

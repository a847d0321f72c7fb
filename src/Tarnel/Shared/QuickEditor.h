#pragma once

// The quick editor of a fresh capture, as the application's capture hand-off reaches it. The
// quick-editor controller implements it and installs itself in the process-wide slot at launch;
// until then the slot holds a stand-in that opens nothing. GUI thread only.

#include "Tarnel/Platform/SharedSlot.h"

#include <QImage>

class Screenshot;

class QuickEditor : public SharedSlot<QuickEditor>
{
public:
    virtual ~QuickEditor() = default;

    // Opens the quick editor window of that screenshot, or brings its open window forward.
    // `picture`, when not null, is what the screenshot's file holds, still in memory from its
    // capture: it is not read from the file again.
    virtual void open(Screenshot& screenshot, const QImage& picture) = 0;

private:
    friend class SharedSlot<QuickEditor>;
    static QuickEditor& standIn();
};

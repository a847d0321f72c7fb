#pragma once

// What a capture shows on screen next to the library: the floating preview of a new screenshot and
// the transient message panel. The application and the capture flow call it here; the quick-preview
// controller implements it and the application installs it in the process-wide slot at launch.
//
// Until something is installed, the slot holds a stand-in that shows nothing, except that messages
// go to standard error as one line each, so that a failed capture is never silent. Everything runs
// on the GUI thread; no operation reports a failure to its caller.

#include "Tarnel/Platform/SharedSlot.h"

class QImage;
class QScreen;
class QString;
class Screenshot;

class QuickPreview : public SharedSlot<QuickPreview>
{
public:
    virtual ~QuickPreview() = default;

    // Replaces any preview or message on screen, without animation, by the preview of the new
    // screenshot's image and caption on that screen (null: the screen under the pointer). The
    // preview then owns its lifetime and acts on that record.
    virtual void show(Screenshot& screenshot, const QImage& image, QScreen* screen,
                      const QString& caption) = 0;
    // Shows the text as a warning on that screen (null: the screen under the pointer), replacing any
    // preview or message, and dismisses it after a few seconds.
    virtual void showMessage(const QString& text, QScreen* screen) = 0;
    // Removes the preview or message if one is shown, after a short fade when `animated`.
    virtual void dismiss(bool animated) = 0;

private:
    friend class SharedSlot<QuickPreview>;
    static QuickPreview& standIn();
};

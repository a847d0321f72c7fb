#pragma once

// What a capture takes: a chosen area, one window or a whole screen. The declaration order is the
// order of both capture menus and of the global hot-key ids.

#include "QuilloryCore/RawEnum.h"
#include "Tarnel/Platform/GlobalHotkeys.h"

#include <QKeySequence>
#include <QString>

enum class CaptureMode
{
    Area,
    Window,
    FullScreen,
};

QUILLORY_RAW_ENUM(CaptureMode, std::pair{CaptureMode::Area, "area"}, std::pair{CaptureMode::Window, "window"},
                  std::pair{CaptureMode::FullScreen, "fullScreen"});

// "Capture Area", "Capture Window", "Capture Full Screen": the command's title in both menus.
QString title(CaptureMode mode);
// "Area", "Window", "Full Screen": the mode's name where the views list the modes as buttons.
QString shortTitle(CaptureMode mode);
// The mode's SymbolIcon name: "rectangle.dashed", "macwindow", "display".
QString symbol(CaptureMode mode);

// "area", "window", "screen": the mode's name on the command line and in the requests a later
// launch sends the running instance.
QString commandName(CaptureMode mode);
std::optional<CaptureMode> captureModeFromCommandName(QStringView name);

// The id under which the mode's global hot key is registered: 1, 2, 3.
int hotkeyId(CaptureMode mode);

// The menu command's key and modifiers, which the global hot keys use as well: Ctrl+Shift+2,
// Ctrl+Alt+Shift+2 and Ctrl+Shift+1. Shown to the user only through
// QKeySequence::toString(QKeySequence::NativeText).
Qt::Key key(CaptureMode mode);
Qt::KeyboardModifiers shortcutModifiers(CaptureMode mode);
QKeySequence shortcut(CaptureMode mode);

// The mode's global hot key: its id, its keys, the name the desktop remembers it by
// ("capture-area") and its title.
GlobalHotkeys::Hotkey hotkey(CaptureMode mode);

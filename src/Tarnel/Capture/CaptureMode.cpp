/*
 * Gives each capture mode its titles, icon name, command-line name, id and keys, mostly through
 * one switch per property. A value outside the enumerators falls past the switch to an empty
 * string, 0 or Qt::Key_unknown. hotkey() and shortcut() both build their keys from key() and
 * shortcutModifiers(), so the menu and the global hot key stay the same.
 */
#include "CaptureMode.h"

QString title(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::Area:
        return QStringLiteral("Capture Area");
    case CaptureMode::Window:
        return QStringLiteral("Capture Window");
    case CaptureMode::FullScreen:
        return QStringLiteral("Capture Full Screen");
    }
    return QString();
}

QString shortTitle(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::Area:
        return QStringLiteral("Area");
    case CaptureMode::Window:
        return QStringLiteral("Window");
    case CaptureMode::FullScreen:
        return QStringLiteral("Full Screen");
    }
    return QString();
}

QString commandName(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::Area:
        return QStringLiteral("area");
    case CaptureMode::Window:
        return QStringLiteral("window");
    case CaptureMode::FullScreen:
        return QStringLiteral("screen");
    }
    return QString();
}

std::optional<CaptureMode> captureModeFromCommandName(QStringView name)
{
    // Searches the names commandName() gives, so the two directions cannot drift apart. The match
    // is exact: "screen" finds FullScreen, while its raw value "fullScreen" finds nothing.
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        if (name == commandName(mode))
            return mode;
    }
    return std::nullopt;
}

QString symbol(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::Area:
        return QStringLiteral("rectangle.dashed");
    case CaptureMode::Window:
        return QStringLiteral("macwindow");
    case CaptureMode::FullScreen:
        return QStringLiteral("display");
    }
    return QString();
}

int hotkeyId(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::Area:
        return 1;
    case CaptureMode::Window:
        return 2;
    case CaptureMode::FullScreen:
        return 3;
    }
    return 0;
}

Qt::Key key(CaptureMode mode)
{
    switch (mode) {
    // Area and Window share this key, so only the Alt from shortcutModifiers() tells their
    // shortcuts apart.
    case CaptureMode::Area:
    case CaptureMode::Window:
        return Qt::Key_2;
    case CaptureMode::FullScreen:
        return Qt::Key_1;
    }
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers shortcutModifiers(CaptureMode mode)
{
    const Qt::KeyboardModifiers base = Qt::ControlModifier | Qt::ShiftModifier;
    return mode == CaptureMode::Window ? base | Qt::AltModifier : base;
}

QKeySequence shortcut(CaptureMode mode)
{
    return QKeySequence(QKeyCombination(shortcutModifiers(mode), key(mode)));
}

GlobalHotkeys::Hotkey hotkey(CaptureMode mode)
{
    // The remembered name is built from the raw value, not from commandName(): FullScreen gives
    // "capture-fullScreen".
    return {quint32(hotkeyId(mode)), QKeyCombination(shortcutModifiers(mode), key(mode)),
            QStringLiteral("capture-") + rawValue(mode), title(mode)};
}

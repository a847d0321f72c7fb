#pragma once

// The pages of onboarding and the pieces they are built of: the welcome page, the capture
// shortcuts, markup, beautify and the library. The permission page follows the permission and is a
// type of its own (PermissionPage). GUI thread only.

#include "Tarnel/Platform/ScreenGrabber.h"

#include <QString>

class HotkeyManager;
class QWidget;

namespace OnboardingPages {

QWidget* welcome();
// The capture keys that `hotkeys` has bound, as they change, or, where the desktop binds them itself,
// where to find the commands to bind; the window capture as `grabber` lets the user pick a window.
QWidget* capture(const HotkeyManager& hotkeys, const ScreenGrabber::Capabilities& grabber);
QWidget* markup();
QWidget* beautify();
QWidget* library();

// An icon tile, a bold title and a secondary subtitle over the content, kept at the top.
QWidget* page(const QString& symbol, const QString& title, const QString& subtitle, QWidget* content);
// A column of the widgets with the spacing given.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing);
// A tinted icon, a title over a detail, and `trailing` (may be null) at the far end.
QWidget* row(const QString& symbol, const QString& title, const QString& detail, QWidget* trailing = nullptr);
// A numbered step: the number in an accent circle beside the text.
QWidget* step(int number, const QString& text);

} // namespace OnboardingPages

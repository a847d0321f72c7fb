#pragma once

// GNOME's custom keyboard shortcuts, read and written through GSettings with the `gsettings` tool
// (which GNOME always has), so that they reach whatever settings backend the session uses (dconf).
//
// GNOME keeps them as a list of paths (custom-keybindings of the media-keys plugin), each path
// holding a name, a command and a binding. New shortcuts get paths of their own after every path
// in use, their three keys are written first and the list, with the user's paths kept in their order,
// last, so that GNOME never sees a half-made shortcut.

#include "CustomShortcuts.h"

#include <QStringList>

class GnomeCustomShortcuts final : public CustomShortcuts
{
public:
    Added add(const std::vector<Shortcut>& shortcuts) override;

    // GVariant text, as `gsettings` prints and reads it. Exposed for tests.
    static QString quoted(const QString& text);
    // The strings of a printed string or array of strings ("@as []", "['a', 'b']", "'a'").
    static QStringList strings(const QString& printed);
    // GNOME's notation of keys: "<Control><Alt><Shift>2".
    static QString binding(QKeyCombination keys);
};

#pragma once

// The desktop's own keyboard settings, where the user binds keys to commands: on desktops that let no
// program bind global keys, the capture commands are added there. Only on the user's request, and
// never at the cost of the user's own shortcuts. GUI thread only.

#include <QKeyCombination>
#include <QString>
#include <vector>

class CustomShortcuts
{
public:
    struct Shortcut
    {
        // What the desktop's settings list it as.
        QString name;
        QString command;
        QKeyCombination keys;
    };

    struct Added
    {
        int added = 0;
        // Shortcuts left out because one with the same command is there already.
        int present = 0;
    };

    virtual ~CustomShortcuts() = default;

    // Adds each shortcut after those already there, unless one with its command exists. Throws
    // QuilloryError when the settings cannot be read or written.
    virtual Added add(const std::vector<Shortcut>& shortcuts) = 0;
};

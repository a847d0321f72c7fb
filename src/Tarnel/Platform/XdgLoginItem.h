#pragma once

// The login item as an XDG autostart entry, "$XDG_CONFIG_HOME/autostart/quillory.desktop", which
// desktops that follow the freedesktop.org autostart rules start at login.
//
// The entry counts as on only when it would start something: it parses, is neither hidden nor
// switched off for GNOME, and the program its Exec line names is an executable file. An entry left
// behind by a program that has since moved or been deleted reads as off, so the user can register
// again instead of being told it is on while nothing starts.

#include "Tarnel/Platform/LoginItem.h"

#include <QString>

class XdgLoginItem final : public LoginItem
{
public:
    // Registers `program` (an absolute path) to start at login.
    explicit XdgLoginItem(QString program);

    static QString entryPath();

    bool isEnabled() const override;
    // Writes the entry atomically.
    void enable() override;
    void disable() override;

private:
    QString m_program;
};

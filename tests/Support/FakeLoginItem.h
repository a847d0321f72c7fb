#pragma once

// A login item that registers nothing: it keeps its status in memory, counts the changes asked for
// and refuses them (leaving the status as it is) when the test says so.

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/LoginItem.h"

class FakeLoginItem final : public LoginItem
{
public:
    bool isEnabled() const override { return enabled; }
    void enable() override { change(true); }
    void disable() override { change(false); }

    bool enabled = false;
    bool refuses = false;
    int changes = 0;

private:
    void change(bool on)
    {
        ++changes;
        if (refuses)
            throw QuilloryError(QStringLiteral("The autostart entry could not be written."));
        enabled = on;
    }
};

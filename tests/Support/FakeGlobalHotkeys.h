#pragma once

// Global hot keys without a display: records what is grabbed, refuses the ids it is told to with
// their status, and presses a grabbed id on request.

#include "Tarnel/Platform/GlobalHotkeys.h"

#include <QKeyCombination>
#include <functional>
#include <map>
#include <vector>

class FakeGlobalHotkeys final : public GlobalHotkeys
{
public:
    struct Grab
    {
        quint32 id;
        QKeyCombination keys;
    };

    // Status answered per id; every other id is grabbed.
    std::map<quint32, int> refusals;
    // Runs inside every grab, to look at the application at that moment.
    std::function<void()> duringGrab;
    std::vector<Grab> grabs;
    int installations = 0;
    quint32 pressTime = 0;

    void installEventHandler(Pressed pressed) override
    {
        ++installations;
        m_pressed = std::move(pressed);
    }
    int grab(quint32 id, Qt::Key key, Qt::KeyboardModifiers modifiers) override
    {
        if (duringGrab)
            duringGrab();
        const auto refusal = refusals.find(id);
        if (refusal != refusals.end())
            return refusal->second;
        grabs.push_back({id, QKeyCombination(modifiers, key)});
        return grabbed;
    }
    quint32 lastPressTime() const override { return pressTime; }

    void press(quint32 id) { m_pressed(id); }

private:
    Pressed m_pressed;
};

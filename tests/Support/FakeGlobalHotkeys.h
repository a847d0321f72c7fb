#pragma once

// Global hot keys without a display: records what is grabbed, refuses the ids it is told to with
// their status, presses a grabbed id on request, and counts the times everything was released. Told
// that it binds no keys, it grabs nothing, as on a desktop whose keyboard settings bind them. The
// desktop's choice of other keys is played with chooseTrigger().

#include "Tarnel/Platform/GlobalHotkeys.h"

#include <QKeyCombination>
#include <QKeySequence>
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
    // What is grabbed now, in the order of the grabs.
    std::vector<Grab> grabs;
    bool binds = true;
    int installations = 0;
    int ungrabs = 0;
    quint32 pressTime = 0;

    bool bindsKeys() const override { return binds; }
    void installEventHandler(Pressed pressed, TriggersChanged changed) override
    {
        ++installations;
        m_pressed = std::move(pressed);
        m_changed = std::move(changed);
    }
    int grab(const Hotkey& hotkey) override
    {
        if (duringGrab)
            duringGrab();
        if (!binds)
            return notAvailable;
        const auto refusal = refusals.find(hotkey.id);
        if (refusal != refusals.end())
            return refusal->second;
        grabs.push_back({hotkey.id, hotkey.keys});
        return grabbed;
    }
    QString trigger(quint32 id) const override
    {
        const auto chosen = m_chosen.find(id);
        if (chosen != m_chosen.end())
            return chosen->second;
        for (const Grab& made : grabs) {
            if (made.id == id)
                return QKeySequence(made.keys).toString(QKeySequence::NativeText);
        }
        return QString();
    }
    void ungrabAll() override
    {
        ++ungrabs;
        grabs.clear();
    }
    quint32 lastPressTime() const override { return pressTime; }

    void press(quint32 id) { m_pressed(id); }
    // The desktop binds `id` to `keys` from now on (none when empty) and says so.
    void chooseTrigger(quint32 id, const QString& keys)
    {
        m_chosen[id] = keys;
        m_changed();
    }

private:
    Pressed m_pressed;
    TriggersChanged m_changed;
    std::map<quint32, QString> m_chosen;
};

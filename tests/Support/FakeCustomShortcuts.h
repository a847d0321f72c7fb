#pragma once

// The desktop's keyboard settings in memory: records every request to add shortcuts and answers
// with the counts it is given, or refuses with an error when the test says so.

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/CustomShortcuts.h"

#include <vector>

class FakeCustomShortcuts final : public CustomShortcuts
{
public:
    Added add(const std::vector<Shortcut>& shortcuts) override
    {
        requests.push_back(shortcuts);
        if (!refusal.isEmpty())
            throw QuilloryError(refusal);
        return answer;
    }

    Added answer{3, 0};
    QString refusal;
    std::vector<std::vector<Shortcut>> requests;
};

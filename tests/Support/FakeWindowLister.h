#pragma once

// A window list given by the test.

#include "Tarnel/Platform/WindowLister.h"

class FakeWindowLister final : public WindowLister
{
public:
    std::vector<Window> frontToBack;

    std::vector<Window> windows() override { return frontToBack; }
};

#pragma once

// A compositing manager that runs or not as the test says, counting the questions. Installed for
// its lifetime.

#include "Tarnel/Platform/CompositingManager.h"

class FakeCompositingManager final : public CompositingManager
{
public:
    explicit FakeCompositingManager(bool running) : running(running) { CompositingManager::setShared(this); }
    ~FakeCompositingManager() override { CompositingManager::setShared(nullptr); }
    FakeCompositingManager(const FakeCompositingManager&) = delete;
    FakeCompositingManager& operator=(const FakeCompositingManager&) = delete;

    bool running;
    int questions = 0;

    bool isRunning() override
    {
        ++questions;
        return running;
    }
};

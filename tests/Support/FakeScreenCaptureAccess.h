#pragma once

// Screen capture access that the test grants or refuses, counting the requests.

#include "Tarnel/Platform/ScreenCaptureAccess.h"

class FakeScreenCaptureAccess final : public ScreenCaptureAccess
{
public:
    bool granted = true;
    int requests = 0;
    bool asks = false;

    bool preflight() const override { return granted; }
    void request() override { ++requests; }
    bool asksTheUser() const override { return asks; }
};

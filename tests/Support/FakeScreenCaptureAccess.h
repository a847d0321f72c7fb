#pragma once

// Screen capture access that the test grants or refuses, counting the requests and the wishes to be
// asked again.

#include "Tarnel/Platform/ScreenCaptureAccess.h"

class FakeScreenCaptureAccess final : public ScreenCaptureAccess
{
public:
    bool granted = true;
    int requests = 0;
    int askedAgain = 0;
    bool asks = false;
    // A desktop that has not been asked yet: captures may go ahead, but nothing is granted.
    bool undecided = false;

    bool preflight() const override { return granted || undecided; }
    void request() override { ++requests; }
    void askAgain() override { ++askedAgain; }
    bool asksTheUser() const override { return asks; }
    Status status() const override
    {
        if (undecided)
            return Status::NotDetermined;
        return granted ? Status::Granted : Status::Denied;
    }
};

#pragma once

// Every X client may read the root window, so access is always granted and there is nothing to ask.

#include "ScreenCaptureAccess.h"

class X11ScreenCaptureAccess final : public ScreenCaptureAccess
{
public:
    bool preflight() const override;
    void request() override;
    void askAgain() override { request(); }
    bool asksTheUser() const override { return false; }
    Status status() const override { return Status::Granted; }
};

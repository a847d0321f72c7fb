#pragma once

// Whether the application opens when the user logs in, and the way to change that. GUI thread
// only.

class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // Whether logging in opens this application now.
    virtual bool isEnabled() const = 0;
    // Both throw QuilloryError when the change cannot be made; nothing changes then.
    virtual void enable() = 0;
    virtual void disable() = 0;
};

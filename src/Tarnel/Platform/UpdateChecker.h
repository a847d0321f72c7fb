#pragma once

// Finds out whether a newer version of the application exists. It only looks: nothing is
// downloaded or installed, an available update is offered as a page to open. GUI thread only.

#include "QuilloryCore/Product/UpdateCheckResult.h"

#include <QObject>

class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // Whether the build names a place to look for updates; without one, check() must not be called.
    virtual bool hasFeed() const = 0;

    // Starts a check; `checked` reports its outcome once, on a later turn of the event loop. A call
    // while a check runs is ignored (that check's outcome answers it).
    virtual void check() = 0;

Q_SIGNALS:
    void checked(const UpdateCheckResult& result);
};

#include "SessionBus.h"

#include <QDBusConnection>
#include <QThreadPool>

void SessionBus::connectAhead()
{
    // The application object waits for the pool's threads as it goes.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

#pragma once

// How many background saves of edits are running: a save counts from the moment it is started until
// its completion has run on the GUI thread, so a completion that starts the next save keeps the
// count above zero. Quitting waits for it to reach zero. GUI thread only.

#include <QObject>

class RunningSaves final : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never released.
    static RunningSaves& shared();

    int count() const { return m_count; }
    void started();
    void finished();

Q_SIGNALS:
    void countChanged();

private:
    RunningSaves() = default;

    int m_count = 0;
};

/*
 * Keeps one shared count, changed before its signal goes out so that slots read the new value.
 */
#include "RunningSaves.h"

RunningSaves& RunningSaves::shared()
{
    static auto* saves = new RunningSaves;
    return *saves;
}

void RunningSaves::started()
{
    ++m_count;
    Q_EMIT countChanged();
}

void RunningSaves::finished()
{
    Q_ASSERT(m_count > 0);
    --m_count;
    Q_EMIT countChanged();
}

#include "EditSaveGate.h"

EditSaveGate& EditSaveGate::shared()
{
    static EditSaveGate gate;
    return gate;
}

EditSaveGate::Ticket EditSaveGate::ticket(const QUuid& id)
{
    const std::lock_guard lock(m_mutex);
    return {id, m_entries.value(id).generation};
}

bool EditSaveGate::isCurrent(const Ticket& ticket) const
{
    const std::lock_guard lock(m_mutex);
    return isCurrentLocked(ticket);
}

bool EditSaveGate::writeIfCurrent(const Ticket& ticket,
                                  const std::function<void(std::optional<QString>& keptOriginal)>& write)
{
    const std::lock_guard lock(m_mutex);
    if (!isCurrentLocked(ticket))
        return false;
    write(m_entries[ticket.id].keptOriginal);
    return true;
}

void EditSaveGate::invalidate(const QUuid& id, const std::function<void()>& work)
{
    supersede(id, false, work);
}

void EditSaveGate::retire(const QUuid& id, const std::function<void()>& work)
{
    supersede(id, true, work);
}

bool EditSaveGate::isCurrentLocked(const Ticket& ticket) const
{
    const Entry entry = m_entries.value(ticket.id);
    return !entry.retired && entry.generation == ticket.generation;
}

void EditSaveGate::supersede(const QUuid& id, bool retire, const std::function<void()>& work)
{
    const std::lock_guard lock(m_mutex);
    work();
    Entry& entry = m_entries[id];
    ++entry.generation;
    entry.retired = entry.retired || retire;
    entry.keptOriginal.reset();
}

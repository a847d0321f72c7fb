/*
 * Runs work on screenshots' files under one mutex and keeps two counters for each id: a generation
 * that says which tickets still count, and a change number that says which results do. A write or
 * a repair raises only the change number; superseding raises both, which makes the tickets issued
 * so far stale. Callbacks run with the lock held and the mutex is not recursive, so they must not
 * call the gate again.
 */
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

std::optional<quint64> EditSaveGate::writeIfCurrent(
    const Ticket& ticket,
    const std::function<void(std::optional<QString>& keptOriginal, quint64 latestChange)>& write)
{
    const std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[ticket.id];
    if (entry.retired || entry.generation != ticket.generation)
        return std::nullopt;
    try {
        write(entry.keptOriginal, entry.changes);
    } catch (...) {
        // The write may have named some files before it threw, so what others learnt of them no
        // longer holds.
        ++entry.changes;
        throw;
    }
    return ++entry.changes;
}

std::optional<quint64> EditSaveGate::repairIfCurrent(const Ticket& ticket, const std::function<bool()>& repair)
{
    const std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[ticket.id];
    if (entry.retired || entry.generation != ticket.generation)
        return std::nullopt;
    bool changed = false;
    try {
        changed = repair();
    } catch (...) {
        ++entry.changes;
        entry.keptOriginal.reset();
        throw;
    }
    if (!changed)
        return std::nullopt;
    entry.keptOriginal.reset();
    return ++entry.changes;
}

bool EditSaveGate::isLatestChange(const QUuid& id, quint64 change) const
{
    return latestChange(id) == change;
}

bool EditSaveGate::runIfLatestChange(const QUuid& id, quint64 change, const std::function<void()>& work)
{
    const std::lock_guard lock(m_mutex);
    // Copied with value(), so an unknown id gets no entry here and matches change 0.
    const Entry entry = m_entries.value(id);
    if (entry.retired || entry.changes != change)
        return false;
    work();
    return true;
}

quint64 EditSaveGate::latestChange(const QUuid& id) const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.value(id).changes;
}

void EditSaveGate::invalidate(const QUuid& id, const std::function<void()>& work)
{
    supersede(id, false, work);
}

void EditSaveGate::retire(const QUuid& id, const std::function<void()>& work)
{
    supersede(id, true, work);
}

void EditSaveGate::supersede(const QUuid& id, bool retire, const std::function<void()>& work)
{
    const std::lock_guard lock(m_mutex);
    work();
    Entry& entry = m_entries[id];
    ++entry.generation;
    ++entry.changes;
    // Once set, the flag stays: a ticket issued after a deletion carries the new generation and
    // would otherwise pass the comparison.
    entry.retired = entry.retired || retire;
    entry.keptOriginal.reset();
}

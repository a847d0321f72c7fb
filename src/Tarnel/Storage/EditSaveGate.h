#pragma once

// Keeps the file writes of screenshots' edits in order. Background saves run on the save thread,
// the quick editor saves on the GUI thread, and reverts and deletions run there too; all of their
// writes pass through one lock, so no two of them interleave and a save of one screenshot never
// meets another save, a revert or a deletion halfway.
//
// A save is prepared with a ticket on the GUI thread. A revert makes every earlier ticket of its
// screenshot stale, a deletion every earlier and later one. A stale save writes nothing: a save
// overtaken by a revert cannot bring the edit back, and one overtaken by a deletion leaves no files
// behind.
//
// Each write, revert and deletion is a change of its screenshot's files with a number. A background
// save's result reaches the record later, on the GUI thread, and is applied only while its change
// is the latest, so the record never describes a picture that another save or a revert has replaced.
// A write that fails counts as a change too, since it may have replaced some of the files. What an
// editor knows of the files (read at its load, or written by its own save) holds while the number
// it was learnt at is still the latest.
//
// The gate also remembers whose original a save has kept during this run. The record learns it only
// when that save's result arrives, and a save prepared before then must not take the already-edited
// picture for the original.

#include <QHash>
#include <QString>
#include <QUuid>
#include <functional>
#include <mutex>
#include <optional>

class EditSaveGate
{
public:
    struct Ticket
    {
        QUuid id;
        quint64 generation = 0;
    };

    static EditSaveGate& shared();

    Ticket ticket(const QUuid& id);

    // Runs `write` under the lock when the ticket is current, and returns the number of the change
    // it made; nothing when the ticket is stale and `write` did not run. `write` gets the path of
    // the original that a save of this run kept, if any, and sets it when it keeps one; and the
    // number of the latest change before its own.
    std::optional<quint64> writeIfCurrent(
        const Ticket& ticket,
        const std::function<void(std::optional<QString>& keptOriginal, quint64 latestChange)>& write);
    // For a repair that finds out under the lock whether the files still need it: runs `repair`
    // when the ticket is current, and counts a change, forgetting the kept original, only when
    // `repair` says it changed the files. Returns the number of that change; nothing otherwise.
    std::optional<quint64> repairIfCurrent(const Ticket& ticket, const std::function<bool()>& repair);
    // Whether no write, revert or deletion of the screenshot came after that change.
    bool isLatestChange(const QUuid& id, quint64 change) const;
    // Runs `work` under the lock when that change is still the latest, and returns whether it ran.
    // For a rewrite of the picture file that keeps its picture, which is no change of its own.
    bool runIfLatestChange(const QUuid& id, quint64 change, const std::function<void()>& work);
    // The number of the screenshot's latest change (0 before any in this run), taken before its
    // files are read.
    quint64 latestChange(const QUuid& id) const;

    // Runs `work` under the lock, then makes the screenshot's tickets stale and forgets its kept
    // original: for a revert. When `work` throws, nothing changes.
    void invalidate(const QUuid& id, const std::function<void()>& work);
    // As invalidate, and tickets issued later are stale from the start: for a deletion.
    void retire(const QUuid& id, const std::function<void()>& work);

private:
    struct Entry
    {
        quint64 generation = 0;
        quint64 changes = 0;
        bool retired = false;
        std::optional<QString> keptOriginal;
    };

    void supersede(const QUuid& id, bool retire, const std::function<void()>& work);

    mutable std::mutex m_mutex;
    QHash<QUuid, Entry> m_entries;
};

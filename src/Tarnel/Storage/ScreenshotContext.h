#pragma once

// The main context of the record store: the records in memory, with the inserts, deletions and
// assignments that are not saved yet. Every fetch, insert, delete and save of the application goes
// through the one context of ScreenshotStore, on the GUI thread.
//
// The store file has one writer, this context, so once its rows are read memory holds every record,
// less the thumbnail bytes, which readers take from the file by row id; fetches then answer from
// memory and return the same object for the same row each time. The rows are read on the first
// fetch, or ahead of it on a thread of their own (loadInBackground), newest first, so that a large
// library shows its newest records at once and the rest as they come; the few that work at launch
// needs are read alone before them (fetchWithId, fetchStored). The context owns its records. A deleted
// record is destroyed (deleteLater) once its deletion is saved, at once when it was never saved; hold records
// in QPointer across event-loop turns.
//
// A failed save leaves every change pending, so a later save writes them all.

#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotTable.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ScreenshotContext : public QObject
{
    Q_OBJECT

public:
    // Works on the open QtSql connection of that name.
    explicit ScreenshotContext(QString connectionName, QObject* parent = nullptr);
    // Waits for a background read to stop.
    ~ScreenshotContext() override;

    // Every record, pending inserts included and pending deletions left out, newest first; of equal
    // creation times, the later arrival first (stored records arrive in the order they were stored).
    // Reads the stored records still missing. A store that cannot be read counts as holding no
    // records (logged); the next fetch tries again.
    std::vector<Screenshot*> fetchAll();
    // The records in memory now, in the same order: those of a background read so far.
    std::vector<Screenshot*> fetchLoaded() const;
    // The live records of that id, pending inserts included, in no particular order. Of the stored
    // records still missing only those of that id are read (through the record index), for work that
    // cannot wait for every record; they are announced as storedRecordsArrived. Throws QuilloryError
    // when the store cannot be read.
    std::vector<Screenshot*> fetchWithId(const QUuid& id);
    // The live record of that stored row, read alone and announced as above when it is missing; null
    // when the row is gone or deleted, or the store cannot be read (logged).
    Screenshot* fetchStored(qint64 rowId);
    // The store file, for readers on other threads (ScreenshotTable::readFrom).
    QString databasePath() const;
    // Whether `a` comes before `b` in that order.
    bool precedes(const Screenshot* a, const Screenshot* b) const;
    // Starts reading the stored records in the background unless they are read or being read: they
    // arrive in batches (storedRecordsArrived), and loaded() follows the last.
    void loadInBackground();
    bool isLoaded() const { return m_loaded; }
    // Takes ownership of a new record that has no parent.
    void insert(Screenshot* screenshot);
    // A record of this context; others are ignored.
    void remove(Screenshot* screenshot);
    // Removes the record and saves, as one step: when the save fails the record is back as it was,
    // with its pending assignments, and QuilloryError is thrown. A record never saved needs no save.
    void removeAndSave(Screenshot* screenshot);
    // Writes every pending change in one transaction; throws QuilloryError with the database's
    // message and keeps the changes pending when that fails.
    void save(ScreenshotTable::Durability durability = ScreenshotTable::Durability::Durable);
    // As save, for callers that report nothing: a failure is logged and the changes stay pending.
    void saveIgnoringErrors(ScreenshotTable::Durability durability = ScreenshotTable::Durability::Durable);
    // Whether the record has assignments that no save has written yet.
    bool hasChanges(const Screenshot* screenshot) const;
    // The record's fields were put back to what the store holds: nothing of it is pending any more,
    // so a record the store refuses does not take the saves after it down too.
    void forgetChanges(const Screenshot* screenshot);

Q_SIGNALS:
    // A record was inserted or deleted, or a field of a record was assigned: live lists fetch again.
    void recordsChanged();
    // Stored records are in memory now, read in the background or ahead of it; `records` are in
    // fetch order.
    void storedRecordsArrived(const std::vector<Screenshot*>& records);
    // Every stored record is in memory.
    void loaded();

private:
    void loadStoredRecords();
    // The record of a row read from the file, unless the row is known already.
    Screenshot* addStored(qint64 rowId, Screenshot::Fields fields, const QString& databaseName);
    void takeArrivedRows();
    // Stored rows read on the GUI thread ahead of the background read.
    void addReadAhead(std::vector<std::pair<qint64, Screenshot::Fields>> rows);
    void finishLoading();
    void stopLoading();
    void adopt(Screenshot* screenshot);
    void recordAssigned(Screenshot* screenshot);
    std::vector<Screenshot*> pendingInserts() const;

    QString m_connectionName;
    bool m_loaded = false;
    // Live records: stored ones and pending inserts, in the order they arrived.
    std::vector<Screenshot*> m_records;
    // Each live record's place among equal creation times: its row id when it was read from the
    // file, a number above every row id when it was inserted (later inserts higher).
    QHash<const Screenshot*, qint64> m_sequences;
    qint64 m_insertions = 0;
    // Row ids read or written this session: a background read never brings them in again.
    QSet<qint64> m_seenRows;
    // The background read: started once, told to stop, and whether it read every row.
    struct Loading
    {
        std::atomic_bool stop = false;
        std::atomic_bool complete = false;
        std::atomic_bool finished = false;
        std::mutex mutex;
        std::deque<std::vector<std::pair<qint64, Screenshot::Fields>>> batches;
    };
    std::shared_ptr<Loading> m_loadingState;
    QFuture<void> m_loading;
    // Records that are in the file, live or pending deletion, with their row ids, and the other way.
    QHash<const Screenshot*, qint64> m_rowIds;
    QHash<qint64, Screenshot*> m_storedRecords;
    QSet<const Screenshot*> m_changed;
    QSet<Screenshot*> m_removed;
};

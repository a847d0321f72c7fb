/*
 * Keeps the library's records in memory as objects and tracks which of them the file doesn't yet
 * match. Stored rows enter through addStored, whether they come from the background read, a read
 * ahead of it or a full read, and m_seenRows lets each row id in once. New records enter through
 * insert, and all assignments pass through recordAssigned. A save writes what has no row id, what
 * is in m_changed and what is in m_removed, and settles these collections after the commit. The
 * worker thread shares nothing with the context but the Loading object, which the GUI thread
 * empties by timer.
 */
#include "ScreenshotContext.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotTable.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QSqlDatabase>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// Rows a background read hands over at a time: each batch costs the GUI thread a moment.
constexpr int arrivingBatch = 2000;
// How often the GUI thread looks for rows while the read has none ready.
constexpr int arrivalWaitMs = 5;
// Above every row id the file gives.
constexpr qint64 firstInsertion = qint64(1) << 62;

} // namespace

ScreenshotContext::ScreenshotContext(QString connectionName, QObject* parent)
    : QObject(parent), m_connectionName(std::move(connectionName))
{}

ScreenshotContext::~ScreenshotContext()
{
    stopLoading();
}

std::vector<Screenshot*> ScreenshotContext::fetchAll()
{
    loadStoredRecords();
    return fetchLoaded();
}

std::vector<Screenshot*> ScreenshotContext::fetchLoaded() const
{
    // The keys are worked out once per record, since the sort compares each record many times and
    // precedes does a date conversion and a hash lookup for both sides at every call.
    struct Keyed
    {
        qint64 createdAt;
        qint64 sequence;
        Screenshot* record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_records.size());
    for (Screenshot* record : m_records)
        keyed.push_back({record->createdAt().toMSecsSinceEpoch(), m_sequences.value(record), record});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // At equal times the higher sequence wins: of rows 7 and 9 created in the same
        // millisecond, 9 comes first, and a record inserted this session, at 2^62 + 1 or more,
        // comes before both.
        return std::tie(a.createdAt, a.sequence) > std::tie(b.createdAt, b.sequence);
    });
    std::vector<Screenshot*> records;
    records.reserve(keyed.size());
    for (const Keyed& entry : keyed)
        records.push_back(entry.record);
    return records;
}

std::vector<Screenshot*> ScreenshotContext::fetchWithId(const QUuid& id)
{
    if (!m_loaded) {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        addReadAhead(ScreenshotTable::selectWithId(database, id));
    }
    std::vector<Screenshot*> records;
    std::copy_if(m_records.begin(), m_records.end(), std::back_inserter(records),
                 [&id](const Screenshot* screenshot) { return screenshot->id() == id; });
    return records;
}

Screenshot* ScreenshotContext::fetchStored(qint64 rowId)
{
    // A row id seen before is not read again, even if its record is gone: a deleted row stays in
    // m_seenRows and must not return as a new object.
    if (!m_loaded && !m_seenRows.contains(rowId)) {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        try {
            if (std::optional<Screenshot::Fields> fields = ScreenshotTable::selectRow(database, rowId))
                addReadAhead({{rowId, std::move(*fields)}});
        } catch (const QuilloryError& error) {
            qCWarning(lcStore) << "Couldn't read a library record:" << error.description();
            return nullptr;
        }
    }
    // A record whose deletion is not saved yet is still in m_storedRecords, so m_removed has to be
    // checked as well.
    Screenshot* record = m_storedRecords.value(rowId);
    return record && !m_removed.contains(record) ? record : nullptr;
}

QString ScreenshotContext::databasePath() const
{
    return QSqlDatabase::database(m_connectionName, false).databaseName();
}

bool ScreenshotContext::precedes(const Screenshot* a, const Screenshot* b) const
{
    return std::tuple(a->createdAt().toMSecsSinceEpoch(), m_sequences.value(a)) >
           std::tuple(b->createdAt().toMSecsSinceEpoch(), m_sequences.value(b));
}

void ScreenshotContext::loadInBackground()
{
    if (m_loaded || m_loadingState)
        return;
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    try {
        // An empty file has nothing to wait for.
        if (!ScreenshotTable::hasRows(database)) {
            m_loaded = true;
            // Queued, so that the caller gets loaded from the event loop and not in the middle of
            // this call.
            QMetaObject::invokeMethod(this, &ScreenshotContext::loaded, Qt::QueuedConnection);
            return;
        }
    } catch (const QuilloryError&) {
        // The read below reports what is wrong.
    }
    const QString path = database.databaseName();
    m_loadingState = std::make_shared<Loading>();
    // The worker captures the path and a share of the state, not the context, and opens a
    // connection of its own, because a QtSql connection may be used only in the thread that made
    // it.
    m_loading = QtConcurrent::run([path, state = m_loadingState] {
        try {
            ScreenshotTable::readFrom(path, [&](QSqlDatabase& database) {
                ScreenshotTable::selectNewestFirst(database, arrivingBatch, [&](ScreenshotTable::Rows rows) {
                    // Looked at once per batch, so a stop takes effect when the next batch is
                    // ready, not at once.
                    if (state->stop)
                        return false;
                    const std::lock_guard lock(state->mutex);
                    state->batches.push_back(std::move(rows));
                    return true;
                });
            });
            // A stopped read returns normally, without an exception, so stop has to be checked
            // here too or a partial read would count as whole.
            state->complete = !state->stop;
        } catch (const QuilloryError& error) {
            qCWarning(lcStore) << "Couldn't read the library records:" << error.description();
        }
        state->finished = true;
    });
    QTimer::singleShot(0, this, &ScreenshotContext::takeArrivedRows);
}

// One batch per turn of the event loop, so that the window paints and the user's input is taken
// in between.
void ScreenshotContext::takeArrivedRows()
{
    // A read of the whole file on the GUI thread came first.
    if (m_loaded)
        return;
    // Read before the batches: the read hands over its last batch before it says it has finished.
    const bool finished = m_loadingState->finished;
    std::optional<ScreenshotTable::Rows> rows;
    {
        // The lock covers only the moving of one batch; the objects are made after it is released,
        // so the worker can go on adding batches.
        const std::lock_guard lock(m_loadingState->mutex);
        if (!m_loadingState->batches.empty()) {
            rows = std::move(m_loadingState->batches.front());
            m_loadingState->batches.pop_front();
        }
    }
    if (!rows) {
        // Here finished dates from before the look into the queue. Were it read only now, a last
        // batch added in between would be left behind, and loaded sent without its rows.
        if (finished)
            finishLoading();
        else
            QTimer::singleShot(arrivalWaitMs, this, &ScreenshotContext::takeArrivedRows);
        return;
    }
    const QString databaseName = QSqlDatabase::database(m_connectionName, false).databaseName();
    std::vector<Screenshot*> arrived;
    for (auto& [rowId, fields] : *rows) {
        if (Screenshot* screenshot = addStored(rowId, std::move(fields), databaseName))
            arrived.push_back(screenshot);
    }
    // Empty when every row of the batch was already brought in by a save or a read ahead.
    // Otherwise the query's order, creation time and then row id descending, is already that of
    // precedes.
    if (!arrived.empty())
        Q_EMIT storedRecordsArrived(arrived);
    QTimer::singleShot(0, this, &ScreenshotContext::takeArrivedRows);
}

void ScreenshotContext::addReadAhead(ScreenshotTable::Rows rows)
{
    const QString databaseName = databasePath();
    std::vector<Screenshot*> arrived;
    for (auto& [rowId, fields] : rows) {
        if (Screenshot* screenshot = addStored(rowId, std::move(fields), databaseName))
            arrived.push_back(screenshot);
    }
    // selectWithId asks for no order, so the order the signal promises is made here.
    std::sort(arrived.begin(), arrived.end(),
              [this](const Screenshot* a, const Screenshot* b) { return precedes(a, b); });
    if (!arrived.empty())
        Q_EMIT storedRecordsArrived(arrived);
}

// A read that failed is made again on the GUI thread.
void ScreenshotContext::finishLoading()
{
    // Rows that did arrive are skipped in the second read through m_seenRows. If that fails too,
    // m_loaded stays false and loaded is not sent; the next fetchAll tries again.
    if (!m_loadingState->complete) {
        loadStoredRecords();
        return;
    }
    m_loaded = true;
    Q_EMIT loaded();
}

void ScreenshotContext::stopLoading()
{
    // Without a background read there is no state, and waiting on a default future returns at
    // once.
    if (m_loadingState)
        m_loadingState->stop = true;
    m_loading.waitForFinished();
}

void ScreenshotContext::insert(Screenshot* screenshot)
{
    Q_ASSERT(!screenshot->parent());
    adopt(screenshot);
    m_records.push_back(screenshot);
    // The first insertion gets 2^62 + 1, the next 2^62 + 2. A save leaves this number in place, so
    // a record doesn't move in the lists when it gets its row id.
    m_sequences.insert(screenshot, firstInsertion + ++m_insertions);
    Q_EMIT recordsChanged();
}

void ScreenshotContext::remove(Screenshot* screenshot)
{
    const auto found = std::find(m_records.begin(), m_records.end(), screenshot);
    if (found == m_records.end())
        return;
    m_records.erase(found);
    m_changed.remove(screenshot);
    // An assignment after this must not put the record back into m_changed while its deletion is
    // pending.
    disconnect(screenshot, &Screenshot::assigned, this, nullptr);
    // A stored record stays alive with its row id, which the next save needs for the DELETE; one
    // never saved has nothing in the file to remove.
    if (m_rowIds.contains(screenshot)) {
        m_removed.insert(screenshot);
    } else {
        m_sequences.remove(screenshot);
        screenshot->deleteLater();
    }
    Q_EMIT recordsChanged();
}

void ScreenshotContext::removeAndSave(Screenshot* screenshot)
{
    const auto found = std::find(m_records.begin(), m_records.end(), screenshot);
    if (found == m_records.end() || !m_rowIds.contains(screenshot)) {
        remove(screenshot);
        return;
    }
    // Its assignments stay pending until the deletion is saved: a refused save leaves them for later.
    const auto position = found - m_records.begin();
    // Erasing invalidates the iterator, so the index is what the way back relies on; nothing in
    // save alters m_records.
    m_records.erase(found);
    m_removed.insert(screenshot);
    try {
        save();
    } catch (const QuilloryError&) {
        m_removed.remove(screenshot);
        m_records.insert(m_records.begin() + position, screenshot);
        throw;
    }
    // deleteLater leaves the object alive until the event loop runs, so it can still be used here.
    disconnect(screenshot, &Screenshot::assigned, this, nullptr);
    Q_EMIT recordsChanged();
}

void ScreenshotContext::save(ScreenshotTable::Durability durability)
{
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    // Listed once, so that inserts[i] and insertedRowIds[i] belong together after the commit.
    const std::vector<Screenshot*> inserts = pendingInserts();
    std::vector<qint64> insertedRowIds;
    ScreenshotTable::transact(
        database,
        [&] {
            for (const Screenshot* screenshot : inserts)
                insertedRowIds.push_back(ScreenshotTable::insert(database, screenshot->fields()));
            // Updates go before deletions, as a record in removeAndSave can be in both sets: its
            // row is then updated and deleted in the same transaction.
            for (const Screenshot* screenshot : std::as_const(m_changed))
                ScreenshotTable::update(database, m_rowIds.value(screenshot), screenshot->fields());
            for (const Screenshot* screenshot : std::as_const(m_removed))
                ScreenshotTable::remove(database, m_rowIds.value(screenshot));
        },
        durability);
    // Only a committed transaction settles the changes; a failed one has thrown and left them pending.
    for (std::size_t i = 0; i < inserts.size(); ++i) {
        m_rowIds.insert(inserts[i], insertedRowIds[i]);
        m_storedRecords.insert(insertedRowIds[i], inserts[i]);
        m_seenRows.insert(insertedRowIds[i]);
    }
    m_changed.clear();
    for (Screenshot* screenshot : std::exchange(m_removed, {})) {
        // The id stays in m_seenRows, because a background read that began before the deletion may
        // still deliver the row.
        m_storedRecords.remove(m_rowIds.take(screenshot));
        m_sequences.remove(screenshot);
        screenshot->deleteLater();
    }
}

void ScreenshotContext::saveIgnoringErrors(ScreenshotTable::Durability durability)
{
    try {
        save(durability);
    } catch (const QuilloryError& error) {
        qCInfo(lcStore) << "Couldn't save the library records:" << error.description();
    }
}

bool ScreenshotContext::hasChanges(const Screenshot* screenshot) const
{
    // False for a record not yet inserted in the file, whose assignments are not tracked.
    return m_changed.contains(screenshot);
}

void ScreenshotContext::forgetChanges(const Screenshot* screenshot)
{
    m_changed.remove(screenshot);
}

void ScreenshotContext::loadStoredRecords()
{
    if (m_loaded)
        return;
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    try {
        // Records saved before this read, or read in the background, are in memory already.
        for (auto& [rowId, fields] : ScreenshotTable::selectAll(database))
            addStored(rowId, std::move(fields), database.databaseName());
        // Set before stopLoading, and takeArrivedRows checks it first, so batches still queued are
        // never taken.
        m_loaded = true;
    } catch (const QuilloryError& error) {
        qCWarning(lcStore) << "Couldn't read the library records:" << error.description();
        return;
    }
    stopLoading();
    QMetaObject::invokeMethod(this, &ScreenshotContext::loaded, Qt::QueuedConnection);
}

Screenshot* ScreenshotContext::addStored(qint64 rowId, Screenshot::Fields fields, const QString& databaseName)
{
    if (m_seenRows.contains(rowId))
        return nullptr;
    auto* screenshot = new Screenshot(std::move(fields));
    // Done before adopt connects the assigned signal, so it can't mark the record as changed.
    screenshot->setStoredThumbnail({databaseName, rowId});
    adopt(screenshot);
    m_records.push_back(screenshot);
    m_rowIds.insert(screenshot, rowId);
    m_storedRecords.insert(rowId, screenshot);
    m_sequences.insert(screenshot, rowId);
    m_seenRows.insert(rowId);
    return screenshot;
}

void ScreenshotContext::adopt(Screenshot* screenshot)
{
    screenshot->setParent(this);
    connect(screenshot, &Screenshot::assigned, this, [this, screenshot] { recordAssigned(screenshot); });
}

void ScreenshotContext::recordAssigned(Screenshot* screenshot)
{
    // A record without a row id needs no mark, since its insert writes the fields as they are at
    // the save. Several assignments to a stored one make a single update.
    if (m_rowIds.contains(screenshot))
        m_changed.insert(screenshot);
    Q_EMIT recordsChanged();
}

std::vector<Screenshot*> ScreenshotContext::pendingInserts() const
{
    // Keeps the order of insertion, so that records are written in the order they were added.
    std::vector<Screenshot*> inserts;
    std::copy_if(m_records.begin(), m_records.end(), std::back_inserter(inserts),
                 [this](const Screenshot* screenshot) { return !m_rowIds.contains(screenshot); });
    return inserts;
}

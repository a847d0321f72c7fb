#include "ScreenshotContext.h"

#include <algorithm>
#include <utility>

#include <QSqlDatabase>

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotTable.h"
#include "Tarnel/Storage/StoreLog.h"

ScreenshotContext::ScreenshotContext(QString connectionName, QObject* parent)
    : QObject(parent), m_connectionName(std::move(connectionName))
{
}

std::vector<Screenshot*> ScreenshotContext::fetchAll()
{
    loadStoredRecords();
    // Later arrivals first, so that records created in the same millisecond keep newest-first order.
    std::vector<Screenshot*> records(m_records.rbegin(), m_records.rend());
    std::stable_sort(records.begin(), records.end(), [](const Screenshot* a, const Screenshot* b) {
        return a->createdAt() > b->createdAt();
    });
    return records;
}

void ScreenshotContext::insert(Screenshot* screenshot)
{
    Q_ASSERT(!screenshot->parent());
    adopt(screenshot);
    m_records.push_back(screenshot);
    Q_EMIT recordsChanged();
}

void ScreenshotContext::remove(Screenshot* screenshot)
{
    const auto found = std::find(m_records.begin(), m_records.end(), screenshot);
    if (found == m_records.end())
        return;
    m_records.erase(found);
    m_changed.remove(screenshot);
    disconnect(screenshot, &Screenshot::assigned, this, nullptr);
    if (m_rowIds.contains(screenshot))
        m_removed.insert(screenshot);
    else
        screenshot->deleteLater();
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
    m_records.erase(found);
    m_removed.insert(screenshot);
    try {
        save();
    } catch (const QuilloryError&) {
        m_removed.remove(screenshot);
        m_records.insert(m_records.begin() + position, screenshot);
        throw;
    }
    disconnect(screenshot, &Screenshot::assigned, this, nullptr);
    Q_EMIT recordsChanged();
}

void ScreenshotContext::save()
{
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    const std::vector<Screenshot*> inserts = pendingInserts();
    std::vector<qint64> insertedRowIds;
    ScreenshotTable::transact(database, [&] {
        for (const Screenshot* screenshot : inserts)
            insertedRowIds.push_back(ScreenshotTable::insert(database, screenshot->fields()));
        for (const Screenshot* screenshot : std::as_const(m_changed))
            ScreenshotTable::update(database, m_rowIds.value(screenshot), screenshot->fields());
        for (const Screenshot* screenshot : std::as_const(m_removed))
            ScreenshotTable::remove(database, m_rowIds.value(screenshot));
    });
    // Only a committed transaction settles the changes; a failed one has thrown and left them pending.
    for (std::size_t i = 0; i < inserts.size(); ++i)
        m_rowIds.insert(inserts[i], insertedRowIds[i]);
    m_changed.clear();
    for (Screenshot* screenshot : std::exchange(m_removed, {})) {
        m_rowIds.remove(screenshot);
        screenshot->deleteLater();
    }
}

void ScreenshotContext::saveIgnoringErrors()
{
    try {
        save();
    } catch (const QuilloryError& error) {
        qCInfo(lcStore) << "Couldn't save the library records:" << error.description();
    }
}

bool ScreenshotContext::hasChanges(const Screenshot* screenshot) const
{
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
        auto rows = ScreenshotTable::selectAll(database);
        // Records saved before this first read are in memory already.
        const QSet<qint64> known(m_rowIds.cbegin(), m_rowIds.cend());
        for (auto& [rowId, fields] : rows) {
            if (known.contains(rowId))
                continue;
            auto* screenshot = new Screenshot(std::move(fields));
            screenshot->setStoredThumbnail({database.databaseName(), rowId});
            adopt(screenshot);
            m_records.push_back(screenshot);
            m_rowIds.insert(screenshot, rowId);
        }
        m_loaded = true;
    } catch (const QuilloryError& error) {
        qCWarning(lcStore) << "Couldn't read the library records:" << error.description();
    }
}

void ScreenshotContext::adopt(Screenshot* screenshot)
{
    screenshot->setParent(this);
    connect(screenshot, &Screenshot::assigned, this, [this, screenshot] { recordAssigned(screenshot); });
}

void ScreenshotContext::recordAssigned(Screenshot* screenshot)
{
    if (m_rowIds.contains(screenshot))
        m_changed.insert(screenshot);
    Q_EMIT recordsChanged();
}

std::vector<Screenshot*> ScreenshotContext::pendingInserts() const
{
    std::vector<Screenshot*> inserts;
    std::copy_if(m_records.begin(), m_records.end(), std::back_inserter(inserts),
                 [this](const Screenshot* screenshot) { return !m_rowIds.contains(screenshot); });
    return inserts;
}

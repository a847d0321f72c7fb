/*
 * Filters the rows of a source list by a search text while keeping their order. Two tables mirror
 * each other: m_shown holds the shown source rows in ascending order, and m_proxyRows gives each
 * source row its place there, or -1. A change of the query or the source brings the index and both
 * tables into step, and views hear of it through row signals or a reset. Searchable texts take a
 * separate path: prepareRows queues them in the Inbox, a background thread makes them, and
 * installPrepared hands them to the index on the GUI thread.
 */
#include "SearchFilterModel.h"

#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace {

// Set when the application goes: preparations under way stop at their next batch.
std::atomic_bool stopPreparing = false;

// One thread: preparation must not take the cores that renders and thumbnails need. It is stopped
// and joined as the application object goes, before main returns: static objects such as the
// search's date texts, which it uses, are destroyed after that.
QThreadPool& preparingThread()
{
    // Made on first use and never deleted, so joining the thread is left to the post routine below
    // and not to a static destructor.
    static QThreadPool* const pool = [] {
        auto* thread = new QThreadPool;
        thread->setMaxThreadCount(1);
        // qAddPostRoutine takes a plain function pointer, so the lambda captures nothing and
        // reaches the pool through preparingThread(). The flag is set before the wait: otherwise
        // the wait would last until every queued batch was made, not just the one under way.
        qAddPostRoutine([] {
            stopPreparing = true;
            preparingThread().waitForDone();
        });
        return thread;
    }();
    return *pool;
}

// Texts are made and handed over in batches of this many records, so that the GUI thread installs
// each in a moment and a launch's library becomes searchable part by part.
constexpr int preparedBatch = 2048;

// More runs of rows entering or leaving than this are told as one reset: each run costs a view
// work in proportion to all its rows.
constexpr int mostRuns = 8;

} // namespace

// What the GUI thread and the preparing thread share; the mutex guards the other three fields. A
// running task holds its own shared_ptr to it, so the Inbox outlives a model destroyed during
// preparation. `preparing` is true from the moment a task is started until that task, under the
// lock, decides to end.
struct SearchFilterModel::Inbox
{
    std::mutex mutex;
    std::deque<SearchIndex::Pending> pending;
    bool preparing = false;
    std::vector<SearchIndex::Prepared> prepared;
};

SearchFilterModel::SearchFilterModel(QObject* parent)
    : QAbstractProxyModel(parent), m_inbox(std::make_shared<Inbox>())
{
    // The index needs a locale and time zone before a source can give it rows. setQuery sets them
    // again, so a change of either is taken up by the next new query.
    m_index.setContext(QLocale(), QTimeZone::systemTimeZone());
}

void SearchFilterModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_index.setContext(QLocale(), QTimeZone::systemTimeZone());
    // Texts that are finished but whose posted call has not run yet are taken now, so that this
    // match can already use them.
    installPrepared();
    // A copy: applying the matches asks the index for rows.
    applyMatches(std::vector<quint8>(m_index.match(m_query, [this](int row) { return recordOf(row); })));
}

void SearchFilterModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    for (const QMetaObject::Connection& connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // A layout change or a move reorders source rows, which would break the ascending order of
        // m_shown, so both are handled like a reset: everything is rebuilt from the source.
        const auto resetBegins = [this] { beginResetModel(); };
        const auto resetEnds = [this] {
            resetFromSource();
            endResetModel();
        };
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); }),
            connect(
                source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { sourceRowsAboutToBeRemoved(first, last); }),
            connect(source, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex&, int first, int last) { sourceRowsRemoved(first, last); }),
            connect(source, &QAbstractItemModel::dataChanged, this, &SearchFilterModel::sourceDataChanged),
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, resetBegins),
            connect(source, &QAbstractItemModel::modelReset, this, resetEnds),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, resetBegins),
            connect(source, &QAbstractItemModel::layoutChanged, this, resetEnds),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, resetBegins),
            connect(source, &QAbstractItemModel::rowsMoved, this, resetEnds),
        };
    }
    // Also runs for a null source, where it leaves both tables empty. It has to stay between
    // beginResetModel and endResetModel, because it replaces m_shown without telling views itself.
    resetFromSource();
    endResetModel();
}

QModelIndex SearchFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex SearchFilterModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int SearchFilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int SearchFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool SearchFilterModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_shown.empty();
}

QModelIndex SearchFilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return QModelIndex();
    return sourceModel()->index(m_shown[std::size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex SearchFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    // The source may already have rows that sourceRowsInserted has not added to m_proxyRows yet,
    // for instance when another listener of rowsInserted maps an index first. Such rows map to an
    // invalid index.
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid() ||
        std::size_t(sourceIndex.row()) >= m_proxyRows.size())
        return QModelIndex();
    const int row = m_proxyRows[std::size_t(sourceIndex.row())];
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

// A record gone meanwhile is searched as an empty one until the list drops its row.
SearchIndex::Record SearchFilterModel::recordOf(int sourceRow) const
{
    // Needs a source model; the row is a source row, not a row of this model.
    const Screenshot* record = ScreenshotListModel::screenshot(sourceModel()->index(sourceRow, 0));
    if (!record)
        return {QString(), QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()), 0, 0};
    return {record->fileName(), record->createdAt(), record->originalWidth(), record->originalHeight()};
}

// One task at a time takes the rows waiting, batch after batch, so that the latest task covers every
// row handed over before it (a wait for it may run it on the waiting thread).
void SearchFilterModel::prepareRows(int first, int count)
{
    // Held for the whole loop, so a running task cannot find the queue empty between two batches
    // of the same call. For 5000 rows from row 0 the loop queues batches of 2048, 2048 and 904.
    const std::lock_guard lock(m_inbox->mutex);
    for (int from = first; from < first + count; from += preparedBatch) {
        SearchIndex::Pending pending = m_index.pending(from, std::min(preparedBatch, first + count - from),
                                                       [this](int row) { return recordOf(row); });
        if (!pending.entries.empty())
            m_inbox->pending.push_back(std::move(pending));
    }
    // exchange both tests and claims the task: when one is already running it will reach the new
    // batches itself, and a second would only wait behind it on the single thread.
    if (m_inbox->pending.empty() || std::exchange(m_inbox->preparing, true))
        return;
    m_preparation = QtConcurrent::run(&preparingThread(), [inbox = m_inbox, model = QPointer(this)] {
        for (;;) {
            SearchIndex::Pending pending;
            {
                const std::lock_guard lock(inbox->mutex);
                // The empty queue is seen and `preparing` cleared under one lock. Were the lock
                // released in between, a batch queued at that moment would find `preparing` still
                // true, start no task and stay unprepared.
                if (stopPreparing || inbox->pending.empty()) {
                    inbox->preparing = false;
                    return;
                }
                pending = std::move(inbox->pending.front());
                inbox->pending.pop_front();
            }
            // The slow part runs without the lock, so the GUI thread can queue rows and collect
            // finished batches meanwhile.
            SearchIndex::Prepared prepared = SearchIndex::prepare(pending);
            {
                const std::lock_guard lock(inbox->mutex);
                inbox->prepared.push_back(std::move(prepared));
            }
            // The model is looked at on its own thread, where it could be gone.
            QMetaObject::invokeMethod(qApp, [model] {
                if (model)
                    model->installPrepared();
            });
        }
    });
}

void SearchFilterModel::installPrepared()
{
    // Swapping keeps the lock short; installing happens after it is released. One call takes every
    // finished batch, so a later posted call may find none and do nothing.
    std::vector<SearchIndex::Prepared> prepared;
    {
        const std::lock_guard lock(m_inbox->mutex);
        prepared.swap(m_inbox->prepared);
    }
    for (const SearchIndex::Prepared& batch : prepared)
        m_index.install(batch);
}

void SearchFilterModel::resetFromSource()
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    // The index must know the new row count before prepareRows asks it for those rows and match
    // runs over them.
    m_index.resetRows(rows);
    prepareRows(0, rows);
    const std::vector<quint8>& found = m_index.match(m_query, [this](int row) { return recordOf(row); });
    m_shown.clear();
    m_proxyRows.assign(std::size_t(rows), -1);
    for (int row = 0; row < rows; ++row) {
        if (found[std::size_t(row)])
            m_shown.push_back(row);
    }
    renumberFrom(0);
}

// Rows leaving first, then rows entering, each run of them told at once; or one reset when the
// runs are many.
void SearchFilterModel::applyMatches(const std::vector<quint8>& found)
{
    // Removal comes first because insertShown counts only found rows when it works out positions;
    // a shown row that should have left would put its insertions in the wrong place.
    if (runsToApply(found) <= mostRuns) {
        removeHidden(found);
        insertShown(found);
        return;
    }
    beginResetModel();
    m_shown.clear();
    std::fill(m_proxyRows.begin(), m_proxyRows.end(), -1);
    for (int row = 0; row < int(found.size()); ++row) {
        if (found[std::size_t(row)])
            m_shown.push_back(row);
    }
    renumberFrom(0);
    endResetModel();
}

// Runs of shown rows that leave, plus runs of rows that enter between the same two kept rows.
int SearchFilterModel::runsToApply(const std::vector<quint8>& found) const
{
    // With rows 2, 5, 7, 9 shown and 2, 4, 6, 9 found, 5 and 7 leave as one run and 4 and 6 enter
    // as another, which makes 2 runs.
    int runs = 0;
    bool inRemovedRun = false;
    for (const int row : m_shown) {
        const bool leaves = !found[std::size_t(row)];
        runs += leaves && !inRemovedRun;
        inRemovedRun = leaves;
    }
    bool inInsertedRun = false;
    // Counting stops once the limit is passed, so a result above mostRuns means only "too many"
    // and is not an exact count.
    for (std::size_t row = 0; row < found.size() && runs <= mostRuns; ++row) {
        // A row not found does not end an entering run: it is not shown, so the rows on both sides
        // of it end up adjacent.
        if (!found[row])
            continue;
        const bool enters = m_proxyRows[row] < 0;
        runs += enters && !inInsertedRun;
        inInsertedRun = enters;
    }
    return runs;
}

// Works from the end to the start, so a removal never shifts the rows still to be looked at. With
// 2, 5, 7, 9 shown and only 2 and 9 found, `last` stops at place 2 and `first` goes back to 1;
// places 1 to 2 are removed and 9 moves to place 1.
void SearchFilterModel::removeHidden(const std::vector<quint8>& found)
{
    for (int last = int(m_shown.size()) - 1; last >= 0; --last) {
        if (found[std::size_t(m_shown[std::size_t(last)])])
            continue;
        int first = last;
        while (first > 0 && !found[std::size_t(m_shown[std::size_t(first - 1)])])
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        // Must happen before the erase, while m_shown still says which source rows are leaving;
        // renumberFrom reaches only rows that remain.
        for (int row = first; row <= last; ++row)
            m_proxyRows[std::size_t(m_shown[std::size_t(row)])] = -1;
        m_shown.erase(m_shown.begin() + first, m_shown.begin() + last + 1);
        renumberFrom(first);
        endRemoveRows();
        last = first;
    }
}

// A run is the rows entering between two rows already shown.
void SearchFilterModel::insertShown(const std::vector<quint8>& found)
{
    // Number of shown rows before `row`, which is the place where the next run goes in. With 2 and
    // 9 shown and 2, 4, 6, 9 found, it is 1 after row 2; rows 4 and 6 are inserted at places 1 to
    // 2 and it becomes 3.
    std::size_t shownBefore = 0;
    for (std::size_t row = 0; row < found.size();) {
        if (!found[row] || m_proxyRows[row] >= 0) {
            shownBefore += found[row] ? 1 : 0;
            ++row;
            continue;
        }
        std::vector<int> entering;
        // Only a row that is both found and already shown ends the run; hidden rows in between are
        // passed over.
        for (; row < found.size() && !(found[row] && m_proxyRows[row] >= 0); ++row) {
            if (found[row])
                entering.push_back(int(row));
        }
        const int first = int(shownBefore);
        beginInsertRows(QModelIndex(), first, first + int(entering.size()) - 1);
        m_shown.insert(m_shown.begin() + first, entering.begin(), entering.end());
        renumberFrom(first);
        endInsertRows();
        shownBefore += entering.size();
    }
}

// Restores the inverse table after m_shown changed at or after proxyRow. It never writes -1, so
// callers must mark the rows that left.
void SearchFilterModel::renumberFrom(int proxyRow)
{
    for (std::size_t row = std::size_t(proxyRow); row < m_shown.size(); ++row)
        m_proxyRows[std::size_t(m_shown[row])] = int(row);
}

// For a shown source row this is its own place; for a hidden one, the place where it would be
// inserted. Relies on m_shown being ascending.
int SearchFilterModel::proxyRowAtOrAfter(int sourceRow) const
{
    return int(std::lower_bound(m_shown.begin(), m_shown.end(), sourceRow) - m_shown.begin());
}

void SearchFilterModel::sourceRowsInserted(int first, int last)
{
    const int count = last - first + 1;
    m_index.insertRows(first, count);
    // The new rows start hidden. The entries after them keep their values, since no place in this
    // model has changed yet.
    m_proxyRows.insert(m_proxyRows.begin() + first, std::size_t(count), -1);
    const int shownFrom = proxyRowAtOrAfter(first);
    // Shown rows at or after the insertion now have higher source numbers. This is needed even if
    // no new row is found, and since places stay the same no signal is due for it.
    for (auto row = m_shown.begin() + shownFrom; row != m_shown.end(); ++row)
        *row += count;
    prepareRows(first, count);
    installPrepared();
    const std::vector<quint8>& found =
        m_index.matchRows(first, count, [this](int row) { return recordOf(row); });
    std::vector<int> entering;
    for (int row = first; row <= last; ++row) {
        if (found[std::size_t(row)])
            entering.push_back(row);
    }
    if (entering.empty())
        return;
    beginInsertRows(QModelIndex(), shownFrom, shownFrom + int(entering.size()) - 1);
    m_shown.insert(m_shown.begin() + shownFrom, entering.begin(), entering.end());
    renumberFrom(shownFrom);
    endInsertRows();
}

void SearchFilterModel::sourceRowsAboutToBeRemoved(int first, int last)
{
    // The range is worked out before the source drops the rows and kept for sourceRowsRemoved.
    // With 2, 5, 7, 9 shown and source rows 4 to 7 leaving, it is [1, 3), so rows 1 to 2 are
    // announced.
    m_removingFirst = proxyRowAtOrAfter(first);
    m_removingEnd = proxyRowAtOrAfter(last + 1);
    if (m_removingEnd > m_removingFirst)
        beginRemoveRows(QModelIndex(), m_removingFirst, m_removingEnd - 1);
}

void SearchFilterModel::sourceRowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    // Continuing that example, 5 and 7 are erased and 9 becomes source row 5. An empty range
    // erases nothing, but the shown rows after it are still shifted.
    m_shown.erase(m_shown.begin() + m_removingFirst, m_shown.begin() + m_removingEnd);
    for (auto row = m_shown.begin() + m_removingFirst; row != m_shown.end(); ++row)
        *row -= count;
    // Has to come before renumberFrom, which uses the shifted source numbers as positions in this
    // table.
    m_proxyRows.erase(m_proxyRows.begin() + first, m_proxyRows.begin() + last + 1);
    renumberFrom(m_removingFirst);
    m_index.removeRows(first, count);
    if (m_removingEnd > m_removingFirst)
        endRemoveRows();
}

void SearchFilterModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QList<int>& roles)
{
    if (topLeft.parent().isValid())
        return;
    // Nothing searched depends on a thumbnail.
    if (roles != QList<int>{ScreenshotListModel::ThumbnailRole}) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            sourceRowChanged(row);
    }
    // Looked up only after the rows were searched again, since that may have inserted or removed
    // some. The shown rows of a source range are contiguous here, so one signal covers them.
    const int first = proxyRowAtOrAfter(topLeft.row());
    const int end = proxyRowAtOrAfter(bottomRight.row() + 1);
    if (end > first)
        Q_EMIT dataChanged(index(first, 0), index(end - 1, 0), roles);
}

void SearchFilterModel::sourceRowChanged(int sourceRow)
{
    // When the index reports no change the row's match still stands, and the search is skipped.
    if (!m_index.changeRow(sourceRow, recordOf(sourceRow)))
        return;
    const bool shown = m_proxyRows[std::size_t(sourceRow)] >= 0;
    const bool found =
        m_index.matchRows(sourceRow, 1, [this](int row) { return recordOf(row); })[std::size_t(sourceRow)];
    if (found == shown)
        return;
    const int proxyRow = proxyRowAtOrAfter(sourceRow);
    if (found) {
        beginInsertRows(QModelIndex(), proxyRow, proxyRow);
        m_shown.insert(m_shown.begin() + proxyRow, sourceRow);
    } else {
        beginRemoveRows(QModelIndex(), proxyRow, proxyRow);
        m_shown.erase(m_shown.begin() + proxyRow);
        // Cleared by hand because the row is no longer in m_shown, where renumberFrom would find
        // it.
        m_proxyRows[std::size_t(sourceRow)] = -1;
    }
    renumberFrom(proxyRow);
    found ? endInsertRows() : endRemoveRows();
}

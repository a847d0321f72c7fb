/*
 * Holds weak pointers to the context's records as flat rows in the context's order. Newly read
 * records are merged straight in by insertArrived(); other changes queue one compareWithStore(),
 * which removes the rows that are gone or out of order and then fills the gaps. While a comparison
 * is due, arrivals are left to it. A change within a record or its thumbnail becomes dataChanged
 * for one row, found through a lookup table that every insertion or removal of rows clears.
 */
#include "ScreenshotListModel.h"

#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotContext.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace {

// For each position of `positions` (-1: not wanted), whether it belongs to one longest strictly
// increasing run of the wanted positions: the rows that can stay where they are.
std::vector<bool> longestIncreasingRun(const std::vector<int>& positions)
{
    std::vector<int> tails; // index into positions of the smallest tail of each run length
    // Links each position to the one before it in the best run ending there; -1 marks the start of
    // a run.
    std::vector<int> previous(positions.size(), -1);
    for (int i = 0; i < int(positions.size()); ++i) {
        if (positions[i] < 0)
            continue;
        // For positions 2, 0, 1: 2 starts a run, 0 replaces it as the smaller tail of length one,
        // and 1 extends that to length two. The run is 0, 1, so only the first row has to move.
        const auto place =
            std::lower_bound(tails.begin(), tails.end(), positions[i],
                             [&](int tail, int position) { return positions[tail] < position; });
        if (place != tails.begin())
            previous[i] = *(place - 1);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<bool> inRun(positions.size(), false);
    // Starts at the tail of the longest run and follows the links back. Without any wanted
    // position there is no tail, and all stay false.
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
        inRun[i] = true;
    return inRun;
}

bool isReadableFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isReadable();
}

} // namespace

ScreenshotListModel::ScreenshotListModel(ScreenshotContext& context, ThumbnailCache& thumbnails,
                                         QObject* parent)
    : QAbstractListModel(parent), m_context(context)
{
    // The rows start with the records already loaded; the rest come in later through
    // storedRecordsArrived.
    m_context.loadInBackground();
    for (Screenshot* screenshot : m_context.fetchLoaded()) {
        m_rows.emplace_back(screenshot);
        follow(screenshot);
    }
    connect(&m_context, &ScreenshotContext::recordsChanged, this, &ScreenshotListModel::scheduleComparison);
    connect(&m_context, &ScreenshotContext::storedRecordsArrived, this, &ScreenshotListModel::insertArrived);
    connect(&m_context, &ScreenshotContext::loaded, this, &ScreenshotListModel::loadingFinished);
    // The role tells views that only the picture is new. data() itself answers ScreenshotRole
    // alone.
    connect(&thumbnails, &ThumbnailCache::thumbnailReady, this,
            [this](const Screenshot* screenshot) { emitRowChanged(screenshot, {ThumbnailRole}); });
}

Screenshot* ScreenshotListModel::screenshot(const QModelIndex& index)
{
    // The record travels as a QObject pointer in the index's data, so this works through proxy
    // models too. An invalid index gives null.
    return qobject_cast<Screenshot*>(index.data(ScreenshotRole).value<QObject*>());
}

bool ScreenshotListModel::isLoading() const
{
    return !m_context.isLoaded();
}

int ScreenshotListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ScreenshotListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != ScreenshotRole)
        return QVariant();
    // Null for a row whose record has been deleted but which no comparison has removed yet, so
    // callers must check.
    return QVariant::fromValue<QObject*>(m_rows[index.row()].data());
}

Qt::ItemFlags ScreenshotListModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QStringList ScreenshotListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* ScreenshotListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> files;
    for (const QModelIndex& index : indexes) {
        const Screenshot* record = index.isValid() ? m_rows[index.row()].data() : nullptr;
        if (record && isReadableFile(record->filePath()))
            files << QUrl::fromLocalFile(record->filePath());
    }
    // The caller takes ownership. When none of the records has a readable file, the object carries
    // no URLs.
    auto* contents = new QMimeData;
    if (!files.isEmpty())
        contents->setUrls(files);
    return contents;
}

Qt::DropActions ScreenshotListModel::supportedDragActions() const
{
    // Copy alone, so that a drop target cannot ask for a move, after which an item view would try
    // to remove the dragged rows.
    return Qt::CopyAction;
}

// The rows are in the context's order unless a comparison is due: each arrived record goes before
// the first row it precedes, and those that go to the same place are inserted together.
void ScreenshotListModel::insertArrived(const std::vector<Screenshot*>& records)
{
    // Until the comparison has run, the rows may be out of order, and the binary search below
    // relies on their order.
    if (m_comparisonScheduled)
        return;
    // The search passes rows to precedes() as plain pointers, so with a dead row in the list the
    // full comparison takes over.
    if (std::any_of(m_rows.begin(), m_rows.end(),
                    [](const QPointer<Screenshot>& row) { return row.isNull(); })) {
        scheduleComparison();
        return;
    }
    // The records must arrive in the context's order, so that the places never decrease; the
    // grouping and the filling from the end both depend on it.
    std::vector<std::size_t> places;
    places.reserve(records.size());
    for (const Screenshot* record : records) {
        const auto place =
            std::upper_bound(m_rows.begin(), m_rows.end(), record,
                             [this](const Screenshot* arrived, const QPointer<Screenshot>& row) {
                                 return m_context.precedes(arrived, row.data());
                             });
        places.push_back(std::size_t(place - m_rows.begin()));
    }
    // From the end, so that the places still to fill stay where they were.
    for (std::size_t end = records.size(); end > 0;) {
        // With rows A, D, F and arrivals B, C, E the places are 1, 1, 2. E goes in at row 2 first,
        // then B and C together as rows 1 to 2, giving A, B, C, D, E, F.
        std::size_t first = end - 1;
        while (first > 0 && places[first - 1] == places[end - 1])
            --first;
        const auto row = qsizetype(places[first]);
        beginInsertRows(QModelIndex(), int(row), int(row + qsizetype(end - first)) - 1);
        m_rows.insert(m_rows.begin() + row, records.begin() + qsizetype(first),
                      records.begin() + qsizetype(end));
        // Cleared before endInsertRows(), because slots run inside that call and a lookup from
        // there must not find the old row numbers.
        m_rowOf.clear();
        endInsertRows();
        for (std::size_t i = first; i < end; ++i)
            follow(records[i]);
        end = first;
    }
}

void ScreenshotListModel::scheduleComparison()
{
    // Several changes before the event loop turns lead to one comparison.
    if (std::exchange(m_comparisonScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &ScreenshotListModel::compareWithStore, Qt::QueuedConnection);
}

void ScreenshotListModel::compareWithStore()
{
    // Reset first, so that a change signalled while the rows are being altered queues another
    // comparison.
    m_comparisonScheduled = false;
    const std::vector<Screenshot*> records = m_context.fetchLoaded();
    QHash<const Screenshot*, int> positions;
    positions.reserve(qsizetype(records.size()));
    for (int i = 0; i < int(records.size()); ++i)
        positions.insert(records[i], i);
    std::vector<int> rowPositions;
    rowPositions.reserve(m_rows.size());
    for (const QPointer<Screenshot>& row : m_rows)
        rowPositions.push_back(row ? positions.value(row.data(), -1) : -1);
    // With rows A, B, C, D and records D, A, B, C the positions are 1, 2, 3, 0: A, B and C stay,
    // while D is removed here and inserted again at row 0 below. The removal must come first,
    // because insertMissingRows() needs the remaining rows in the records' order.
    removeRowsNotKept(longestIncreasingRun(rowPositions));
    insertMissingRows(records);
}

// From the end, so that the row numbers of runs still to remove stay valid.
void ScreenshotListModel::removeRowsNotKept(const std::vector<bool>& kept)
{
    for (int last = int(m_rows.size()) - 1; last >= 0; --last) {
        if (kept[last])
            continue;
        int first = last;
        while (first > 0 && !kept[first - 1])
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = first; row <= last; ++row) {
            // A record that only moved is still alive and will be followed again when it is
            // reinserted; without this its changes would be reported twice. A deleted one has
            // already lost its connections.
            if (m_rows[row])
                disconnect(m_rows[row].data(), nullptr, this, nullptr);
        }
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        m_rowOf.clear();
        endRemoveRows();
        last = first;
    }
}

// The rows left are the records in the order of `records`, with gaps: fills each gap in one go.
void ScreenshotListModel::insertMissingRows(const std::vector<Screenshot*>& records)
{
    std::size_t row = 0;
    std::size_t next = 0;
    while (next < records.size()) {
        if (row < m_rows.size() && m_rows[row] == records[next]) {
            ++row;
            ++next;
            continue;
        }
        // With rows A, C and records A, B, C, D, the gap at row 1 takes B and ends at C, which
        // matches; D then goes in past the last row. At least one record is inserted each time, so
        // the loop ends.
        std::size_t end = next;
        while (end < records.size() && !(row < m_rows.size() && m_rows[row] == records[end]))
            ++end;
        beginInsertRows(QModelIndex(), int(row), int(row + end - next) - 1);
        m_rows.insert(m_rows.begin() + qsizetype(row), records.begin() + qsizetype(next),
                      records.begin() + qsizetype(end));
        m_rowOf.clear();
        endInsertRows();
        for (std::size_t i = next; i < end; ++i)
            follow(records[i]);
        row += end - next;
        next = end;
    }
}

void ScreenshotListModel::follow(Screenshot* screenshot)
{
    // Capturing the plain pointer is enough, since the connection ends when the record or the
    // model is destroyed.
    connect(screenshot, &Screenshot::assigned, this, [this, screenshot] { emitRowChanged(screenshot); });
}

void ScreenshotListModel::emitRowChanged(const Screenshot* screenshot, const QList<int>& roles)
{
    const int row = rowOf(screenshot);
    // A thumbnail can become ready for a record that has no row here.
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, roles);
}

int ScreenshotListModel::rowOf(const Screenshot* screenshot)
{
    // An empty table means the rows have changed since the last lookup. It is rebuilt in one pass,
    // and later lookups need no search until rows are next inserted or removed.
    if (m_rowOf.isEmpty()) {
        m_rowOf.reserve(qsizetype(m_rows.size()));
        for (int row = 0; row < int(m_rows.size()); ++row)
            m_rowOf.insert(m_rows[std::size_t(row)].data(), row);
    }
    const int row = m_rowOf.value(screenshot, -1);
    // A record made where a deleted one was is not that one's row.
    return row >= 0 && m_rows[std::size_t(row)] == screenshot ? row : -1;
}

#include "SearchFilterModel.h"

#include "QuilloryCore/Search/LibrarySearch.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent>
#include <atomic>

namespace {

// What the search reads of a record, copied for the preparing thread.
struct SearchedFields
{
    QString fileName;
    QDateTime createdAt;
    qint64 width;
    qint64 height;
};

// Set when the application goes: a preparation under way stops at its next record.
std::atomic_bool stopPreparing = false;

// One thread: preparation must not take the cores that renders and thumbnails need. It is stopped
// and joined as the application object goes, before main returns: static objects such as the
// search's cache, which it uses, are destroyed after that.
QThreadPool& preparingThread()
{
    static QThreadPool* const pool = [] {
        auto* thread = new QThreadPool;
        thread->setMaxThreadCount(1);
        qAddPostRoutine([] {
            stopPreparing = true;
            preparingThread().waitForDone();
        });
        return thread;
    }();
    return *pool;
}

} // namespace

SearchFilterModel::SearchFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent), m_timeZone(QTimeZone::systemTimeZone())
{}

void SearchFilterModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_locale = QLocale();
    m_timeZone = QTimeZone::systemTimeZone();
    invalidateRowsFilter();
}

void SearchFilterModel::setSourceModel(QAbstractItemModel* source)
{
    disconnect(m_insertions);
    QSortFilterProxyModel::setSourceModel(source);
    if (!source)
        return;
    m_insertions = connect(source, &QAbstractItemModel::rowsInserted, this,
                           [this](const QModelIndex&, int first, int last) { prepareRows(first, last); });
    prepareRows(0, source->rowCount() - 1);
}

void SearchFilterModel::prepareRows(int first, int last)
{
    std::vector<SearchedFields> records;
    for (int row = first; row <= last; ++row) {
        if (const Screenshot* record = ScreenshotListModel::screenshot(sourceModel()->index(row, 0)))
            records.push_back(
                {record->fileName(), record->createdAt(), record->originalWidth(), record->originalHeight()});
    }
    if (records.empty())
        return;
    m_preparation = QtConcurrent::run(&preparingThread(), [records = std::move(records), locale = QLocale(),
                                                           timeZone = QTimeZone::systemTimeZone()] {
        for (const SearchedFields& record : records) {
            if (stopPreparing)
                return;
            LibrarySearch::prepare(record.fileName, record.createdAt, record.width, record.height, locale,
                                   timeZone);
        }
    });
}

bool SearchFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Screenshot* record =
        ScreenshotListModel::screenshot(sourceModel()->index(sourceRow, 0, sourceParent));
    if (!record)
        return false;
    return m_query.isEmpty() ||
           LibrarySearch::matches(m_query, record->fileName(), record->createdAt(), record->originalWidth(),
                                  record->originalHeight(), m_locale, m_timeZone);
}

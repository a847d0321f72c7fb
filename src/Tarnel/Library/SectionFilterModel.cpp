/*
 * Keeps the source rows whose record belongs to the current section and removes records from the
 * Recent section as they grow too old. Changes to the rows shown queue one planning step, which
 * finds the oldest record and sets a single-shot timer for it; the timer filters again and plans
 * anew.
 */
#include "SectionFilterModel.h"

#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Storage/Screenshot.h"

#include <optional>

SectionFilterModel::SectionFilterModel(LibrarySection section, QObject* parent)
    : QSortFilterProxyModel(parent), m_section(section), m_ageing(this)
{
    m_ageing.setObjectName(QStringLiteral("ageingTimer"));
    m_ageing.setSingleShot(true);
    connect(&m_ageing, &QTimer::timeout, this, [this] {
        invalidateRowsFilter();
        // Asked for explicitly: if filtering removes no row, no row signal arrives to plan the
        // next run.
        scheduleAgeing();
    });
    // Any of these may change which record is the oldest one shown.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &SectionFilterModel::scheduleAgeing);
    connect(this, &QAbstractItemModel::modelReset, this, &SectionFilterModel::scheduleAgeing);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SectionFilterModel::scheduleAgeing);
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles != QList<int>{ScreenshotListModel::ThumbnailRole})
                    scheduleAgeing();
            });
}

void SectionFilterModel::setSection(LibrarySection section)
{
    if (section == m_section)
        return;
    m_section = section;
    invalidateRowsFilter();
    scheduleAgeing();
}

bool SectionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Screenshot* record =
        ScreenshotListModel::screenshot(sourceModel()->index(sourceRow, 0, sourceParent));
    return record && includes(m_section, *record);
}

// Once per event-loop turn, however many rows changed in it.
void SectionFilterModel::scheduleAgeing()
{
    // The flag stays set until planNextAgeing runs, so further requests in between add no second
    // call.
    if (std::exchange(m_ageingPlanScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &SectionFilterModel::planNextAgeing, Qt::QueuedConnection);
}

void SectionFilterModel::planNextAgeing()
{
    m_ageingPlanScheduled = false;
    std::optional<QDateTime> oldest;
    if (m_section == LibrarySection::Recent) {
        // Compares every record instead of relying on the source's order.
        for (int row = 0; row < rowCount(); ++row) {
            const Screenshot* record = ScreenshotListModel::screenshot(index(row, 0));
            if (record && (!oldest || record->createdAt() < *oldest))
                oldest = record->createdAt();
        }
    }
    if (!oldest) {
        m_ageing.stop();
        return;
    }
    // The record leaves the section at the first millisecond that is no longer within 7 days.
    const qint64 remaining =
        QDateTime::currentDateTimeUtc().msecsTo(oldest->addSecs(recentSectionSeconds)) + 1;
    // A record created 604790 s ago gives 10001 ms. One already too old gives 0 and fires at once;
    // one dated in the future is capped at 604800000 ms, which fits an int, and is planned again
    // then.
    m_ageing.start(int(qBound<qint64>(0, remaining, recentSectionSeconds * 1000)));
}

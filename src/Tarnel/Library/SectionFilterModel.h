#pragma once

// The records of one library section, in the order of the list below it (newest first). Sections
// test a record's flags and, for "Last 7 Days", its age: a record turns 604800 s old without any
// change to it, so the filter runs again exactly when the oldest record shown turns that old.
// GUI thread only.

#include "Tarnel/Shared/LibrarySection.h"

#include <QSortFilterProxyModel>
#include <QTimer>

class SectionFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SectionFilterModel(LibrarySection section = LibrarySection::All, QObject* parent = nullptr);

    LibrarySection section() const { return m_section; }
    void setSection(LibrarySection section);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void scheduleAgeing();
    void planNextAgeing();

    LibrarySection m_section;
    // Single-shot, named "ageingTimer": when the oldest record shown leaves "Last 7 Days".
    QTimer m_ageing;
    bool m_ageingPlanScheduled = false;
};

#pragma once

// The records of a section that the search text finds, in the section's order. The text is used
// exactly as typed; an empty text keeps every record. The search is asked once per record with a
// locale and time zone made once per query (the system time zone costs more to make than a match).
//
// Preparing a record's searchable text (formatting its dates in several forms) costs far more than
// matching it: done on the first keystroke over a large library it would stall that keystroke for
// half a second. So the texts of the records listed when the source is set, and of every record
// inserted later, are prepared on a thread of the model's own as soon as they arrive. GUI thread
// only.

#include <QFuture>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTimeZone>

class SearchFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SearchFilterModel(QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);

    void setSourceModel(QAbstractItemModel* source) override;
    // The latest preparation of searchable texts; finished when there is none.
    QFuture<void> preparation() const { return m_preparation; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void prepareRows(int first, int last);

    QString m_query;
    QLocale m_locale;
    QTimeZone m_timeZone;
    QFuture<void> m_preparation;
    QMetaObject::Connection m_insertions;
};

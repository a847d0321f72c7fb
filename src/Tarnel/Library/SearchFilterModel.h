#pragma once

// The records of a section that the search text finds, in the section's order. The text is used
// exactly as typed; an empty text keeps every record. GUI thread only.
//
// Each keystroke is one pass of a SearchIndex over the prepared texts of the section's rows, with
// the locale and time zone made once per query. The rows that enter or leave are then told in a few
// contiguous runs, or as one reset when they are scattered: a view's work per run grows with the
// rows it holds, so many small runs would cost the square of the library.
//
// Preparing a record's searchable text (formatting its dates in several forms) costs far more than
// matching it: done on the first keystroke over a large library it would stall that keystroke for
// seconds. So the texts of the records listed when the source is set, and of every record inserted
// later, are prepared on a thread of the model's own as soon as they arrive. The arrival of a
// thumbnail changes nothing searched.

#include "QuilloryCore/Search/SearchIndex.h"

#include <QAbstractProxyModel>
#include <QFuture>
#include <QLocale>
#include <QTimeZone>
#include <memory>
#include <vector>

class SearchFilterModel final : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit SearchFilterModel(QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);

    void setSourceModel(QAbstractItemModel* source) override;
    // The latest preparation of searchable texts; finished when there is none.
    QFuture<void> preparation() const { return m_preparation; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

private:
    SearchIndex::Record recordOf(int sourceRow) const;
    void prepareRows(int first, int count);
    void installPrepared();
    void resetFromSource();
    void applyMatches(const std::vector<quint8>& found);
    void removeHidden(const std::vector<quint8>& found);
    void insertShown(const std::vector<quint8>& found);
    int runsToApply(const std::vector<quint8>& found) const;
    void renumberFrom(int proxyRow);
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    void sourceRowChanged(int sourceRow);
    int proxyRowAtOrAfter(int sourceRow) const;

    QString m_query;
    SearchIndex m_index;
    // The source rows shown, in order, and each source row's place among them (-1: hidden).
    std::vector<int> m_shown;
    std::vector<int> m_proxyRows;
    QFuture<void> m_preparation;
    // Texts made on the preparing thread, waiting for the GUI thread.
    struct Inbox;
    std::shared_ptr<Inbox> m_inbox;
    // The shown rows of the source rows being removed: [first, end) in this model.
    int m_removingFirst = 0;
    int m_removingEnd = 0;
    std::vector<QMetaObject::Connection> m_sourceConnections;
};

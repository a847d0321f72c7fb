#pragma once

// Every record of the library, newest first, as one list for the grid, the filmstrip and the main
// window. It follows the store's context without ever resetting: the store says only that something
// changed, so once per event-loop turn the model compares the records it holds with a fresh fetch
// and turns the difference into removed and inserted rows (a record whose creation time moved it is
// removed and inserted again). Rows are records, not ids: ids may repeat. The stored records are
// read in the background, newest first: the model starts with those in memory and inserts the
// others as they arrive, each batch where it belongs, without a comparison. A record's field
// assignment becomes its row's dataChanged, as does the arrival of its decoded thumbnail (naming
// ThumbnailRole alone).
//
// Rows hold their records weakly: a deleted record may leave a null row until the next comparison,
// and views must take a null record in their stride. Dragging rows out carries their picture files.
// GUI thread only.

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <vector>

class QMimeData;
class Screenshot;
class ScreenshotContext;
class ThumbnailCache;

class ScreenshotListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        // The row's Screenshot, as QObject*.
        ScreenshotRole = Qt::UserRole + 1,
        // Only named by dataChanged: the row's thumbnail was decoded, nothing else changed.
        ThumbnailRole,
    };

    // Rows light up again when `thumbnails` has decoded one of their thumbnails.
    ScreenshotListModel(ScreenshotContext& context, ThumbnailCache& thumbnails, QObject* parent = nullptr);

    // The record of an index of this model or of any proxy over it; null when it is gone.
    static Screenshot* screenshot(const QModelIndex& index);

    // Until every stored record has arrived.
    bool isLoading() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A drag carries the picture file of each record whose file is a readable regular file, and is
    // empty when there is none; it only copies.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

Q_SIGNALS:
    void loadingFinished();

private:
    void insertArrived(const std::vector<Screenshot*>& records);
    void scheduleComparison();
    void compareWithStore();
    void removeRowsNotKept(const std::vector<bool>& kept);
    void insertMissingRows(const std::vector<Screenshot*>& records);
    void follow(Screenshot* screenshot);
    void emitRowChanged(const Screenshot* screenshot, const QList<int>& roles = {});
    int rowOf(const Screenshot* screenshot);

    ScreenshotContext& m_context;
    std::vector<QPointer<Screenshot>> m_rows;
    // Each record's row, made again on the first look-up after rows came or went.
    QHash<const Screenshot*, int> m_rowOf;
    bool m_comparisonScheduled = false;
};

#pragma once

// The scrolling grid of library cards: a list view in icon mode whose cards stay where the layout
// puts them (no moving, no drops) and that keeps no selection of its own (the library's selection
// lives in the application state). Its width decides the columns and card width (GridMetrics); the
// view's cells are a card plus the gaps, and its margins centre the row. A card dragged out carries
// its picture file; a right click gives the screenshot's menu. A decoded thumbnail repaints only the
// box of its card. GUI thread only.

#include "Tarnel/Library/GridMetrics.h"

#include <QListView>
#include <QPersistentModelIndex>

class LibraryCard;
class QMenu;
class ThumbnailCache;

class CardGrid final : public QListView
{
    Q_OBJECT

public:
    // `model` lists the records to show (rows of ScreenshotListModel or a proxy over it) and must
    // outlive the grid.
    CardGrid(QAbstractItemModel& model, ThumbnailCache& thumbnails, QWidget* parent = nullptr);

    LibraryCard& card() const { return *m_card; }
    GridMetrics metrics() const { return m_metrics; }

    // Puts the menu of the card at `position` (viewport coordinates) into `menu`; false when there
    // is no card there.
    bool populateContextMenu(QMenu& menu, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void layOutFor(int width);
    void dragOut(const QModelIndex& index);
    // The view repaints a card's own rectangle when the pointer enters or leaves it, which leaves
    // the part of its ring beyond it on the screen.
    void repaintRingsFor(const QModelIndex& hovered);

    LibraryCard* m_card;
    GridMetrics m_metrics{};
    // The card under the press, and where it was: the view starts no drag without a selection.
    QPersistentModelIndex m_pressedCard;
    QPoint m_pressPosition;
    QPersistentModelIndex m_hovered;
};

#include "CardGrid.h"

#include "Tarnel/Library/LibraryCard.h"
#include "Tarnel/Library/ScreenshotContextMenu.h"
#include "Tarnel/Library/ScreenshotListModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QScrollBar>

CardGrid::CardGrid(QAbstractItemModel& model, ThumbnailCache& thumbnails, QWidget* parent)
    : QListView(parent), m_card(new LibraryCard(thumbnails, this))
{
    setViewMode(QListView::IconMode);
    // Icon mode would let cards be moved about and dropped back in.
    setMovement(QListView::Static);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::NoSelection);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A fixed scroll bar keeps the width, and so the columns, from changing with the row count.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Window);
    setItemDelegate(m_card);
    setModel(&model);
    layOutFor(width());
}

bool CardGrid::populateContextMenu(QMenu& menu, QPoint position)
{
    Screenshot* screenshot = ScreenshotListModel::screenshot(indexAt(position));
    if (!screenshot)
        return false;
    ScreenshotContextMenu::populate(menu, *screenshot, window());
    return true;
}

// The view drops its whole layout for new rows and makes it again only once the event loop is idle,
// which it is not while a large library's records arrive batch after batch: laid out at once, the
// cards already there stay on the screen meanwhile.
void CardGrid::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    executeDelayedItemsLayout();
}

void CardGrid::paintEvent(QPaintEvent* event)
{
    m_card->setExposedRegion(event->region());
    QListView::paintEvent(event);
    m_card->setExposedRegion(QRegion());
}

// Nothing but the thumbnail changed: only the boxes of those cards shown are painted again.
void CardGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles)
{
    if (roles != QList<int>{ScreenshotListModel::ThumbnailRole}) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QRect shown = viewport()->rect();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QRect box = LibraryCard::thumbnailBox(visualRect(model()->index(row, 0))).toAlignedRect();
        if (box.intersects(shown))
            viewport()->update(box);
    }
}

void CardGrid::resizeEvent(QResizeEvent* event)
{
    layOutFor(contentsRect().width() - verticalScrollBar()->sizeHint().width());
    QListView::resizeEvent(event);
}

// Each cell is a card with half a gap on either side (the view centres the card in its cell) and the
// row gap below it; the margins put the padding around the rows and centre them.
void CardGrid::layOutFor(int width)
{
    m_metrics = GridMetrics::forWidth(width);
    m_card->setCardWidth(m_metrics.cardWidth);
    const QSize cell(m_metrics.cardWidth + GridMetrics::cardSpacing,
                     m_card->cardSize(m_metrics.cardWidth).height() + GridMetrics::rowSpacing);
    const int left = m_metrics.leftInset - GridMetrics::cardSpacing / 2;
    // The view wraps a row that would end exactly at the viewport's edge: one pixel more keeps it.
    const int right = std::max(0, width - left - m_metrics.columns * cell.width() - 1);
    setViewportMargins(left, GridMetrics::padding, right, GridMetrics::padding - GridMetrics::rowSpacing);
    if (gridSize() != cell)
        setGridSize(cell);
}

void CardGrid::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    if (populateContextMenu(menu, viewport()->mapFrom(this, event->pos())))
        menu.exec(event->globalPos());
}

void CardGrid::mousePressEvent(QMouseEvent* event)
{
    m_pressedCard = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    m_pressPosition = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void CardGrid::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && m_pressedCard.isValid() &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
        const QModelIndex card = std::exchange(m_pressedCard, QPersistentModelIndex());
        dragOut(card);
        return;
    }
    QListView::mouseMoveEvent(event);
}

bool CardGrid::viewportEvent(QEvent* event)
{
    const bool handled = QListView::viewportEvent(event);
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        repaintRingsFor(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        repaintRingsFor({});
        break;
    default:
        break;
    }
    return handled;
}

void CardGrid::repaintRingsFor(const QModelIndex& hovered)
{
    if (hovered == m_hovered)
        return;
    for (const QModelIndex& card : {QModelIndex(m_hovered), hovered}) {
        if (card.isValid())
            viewport()->update(LibraryCard::paintedRect(visualRect(card)));
    }
    m_hovered = hovered;
}

void CardGrid::dragOut(const QModelIndex& index)
{
    QMimeData* files = model()->mimeData({index});
    if (!files)
        return;
    if (!files->hasUrls()) {
        delete files;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(files);
    drag->exec(Qt::CopyAction);
}

/*
 * Sets up a one-row list that scrolls sideways without scroll bars and paints its cells through a
 * FilmstripDelegate. A click does not select anything in the view: it writes the record's
 * identifier to the application state. The open screenshot given at construction is used twice, by
 * the delegate for its outline and by the first real layout for centring. After that layout the
 * scroll position is left to the user.
 */
#include "FilmstripView.h"

#include "Tarnel/Library/FilmstripDelegate.h"
#include "Tarnel/Library/ScreenshotContextMenu.h"
#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The 60 of a face plus 10 above and below; a change to either must be matched here.
constexpr int stripHeight = 80;
// The list view puts its spacing on every side of every cell: 8 between cells.
constexpr int cellSpacing = 8 / 2;
// With that spacing: 12 at the ends and 10 above and below.
constexpr QMargins padding(12 - cellSpacing, 10 - cellSpacing, 12 - cellSpacing, 10 - cellSpacing);

} // namespace

FilmstripView::FilmstripView(QAbstractItemModel& sectionModel, ThumbnailCache& thumbnails,
                             std::optional<QUuid> openID, QWidget* parent)
    : QListView(parent), m_openID(openID)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // The delegate gives the same size for every index, so the view may measure one cell for the
    // whole row.
    setUniformItemSizes(true);
    setSpacing(cellSpacing);
    setViewportMargins(padding);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(stripHeight);
    QPalette bar = palette();
    bar.setColor(QPalette::Base, InterfaceStyle::materialColor(bar, InterfaceStyle::Material::Bar));
    setPalette(bar);
    // A view does not own its delegate; the parent given here is what deletes it.
    setItemDelegate(new FilmstripDelegate(thumbnails, openID, this));
    setModel(&sectionModel);
    connect(this, &QListView::clicked, this, &FilmstripView::open);
}

bool FilmstripView::populateContextMenu(QMenu& menu, QPoint position)
{
    Screenshot* screenshot = ScreenshotListModel::screenshot(indexAt(position));
    if (!screenshot)
        return false;
    ScreenshotContextMenu::populate(menu, *screenshot, window());
    return true;
}

void FilmstripView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    if (populateContextMenu(menu, viewport()->mapFrom(this, event->pos())))
        menu.exec(event->globalPos());
}

// The strip has no vertical extent: the usual wheel scrolls it sideways.
void FilmstripView::wheelEvent(QWheelEvent* event)
{
    // Deltas of (0, 120) go to the horizontal bar, which takes a vertical turn as its own; (120,
    // 0) and ties stay with the list view.
    if (qAbs(event->angleDelta().y()) > qAbs(event->angleDelta().x()))
        QCoreApplication::sendEvent(horizontalScrollBar(), event);
    else
        QListView::wheelEvent(event);
}

// Scrolling to a cell does nothing before the view is laid out: the first layout centres the open
// screenshot, and only the first.
void FilmstripView::updateGeometries()
{
    QListView::updateGeometries();
    // An empty model has no contents width, so the centring stays pending until there are rows to
    // lay out.
    if (m_centrePending && viewport()->width() > 0 && contentsSize().width() > 0)
        centreOpenScreenshot();
}

void FilmstripView::centreOpenScreenshot()
{
    // Cleared before scrolling, so that a layout set off by scrollTo() cannot enter here again. It
    // stays cleared when no row matches, so the search is made once.
    m_centrePending = false;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        const Screenshot* screenshot = ScreenshotListModel::screenshot(index);
        if (screenshot && screenshot->id() == m_openID)
            return scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
}

void FilmstripView::open(const QModelIndex& index)
{
    // Only the application state changes; the outline still follows the identifier the strip was
    // built with.
    if (const Screenshot* screenshot = ScreenshotListModel::screenshot(index))
        AppState::shared().setSelectedID(screenshot->id());
}

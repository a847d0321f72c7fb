/*
 * Flows items into equal columns whose number follows the width, and reports a height that follows
 * from it. Measuring and placing share one routine, arrange: heightForWidth runs it without
 * touching the items, setGeometry runs it to position them, so the height asked for and the height
 * used come from the same sums. Every pass starts from the items that are not empty and reads
 * their size hints afresh; nothing is cached between passes.
 */
#include "AdaptiveGridLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing,
                                       QWidget* parent)
    : QLayout(parent), m_minimumColumnWidth(minimumColumnWidth), m_columnSpacing(columnSpacing),
      m_rowSpacing(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // The layout owns its items but not the widgets inside them, which belong to their parent
    // widget.
    for (QLayoutItem* item : m_items)
        delete item;
}

int AdaptiveGridLayout::columns(int width) const
{
    // One gap is added to the width because n columns need only n - 1 gaps. With columns of 64 and
    // gaps of 4, a width of 268 gives 272 / 68 = 4 columns, while 267 gives 3.
    return std::max(1, (width + m_columnSpacing) / (narrowestColumn() + m_columnSpacing));
}

int AdaptiveGridLayout::narrowestColumn() const
{
    int widest = m_minimumColumnWidth;
    for (QLayoutItem* item : shownItems())
        widest = std::max(widest, item->sizeHint().width());
    return widest;
}

void AdaptiveGridLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

int AdaptiveGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index)
{
    // Qt empties a layout by taking items until it gets null, so an index out of range must not
    // fail. A taken item belongs to the caller.
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

std::vector<QLayoutItem*> AdaptiveGridLayout::shownItems() const
{
    std::vector<QLayoutItem*> shown;
    // The item of a hidden widget counts as empty, so it gets no cell and the items after it move
    // up.
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(shown),
                 [](QLayoutItem* item) { return !item->isEmpty(); });
    return shown;
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const int shown = int(shownItems().size());
    const int width = std::max(1, shown) * narrowestColumn() + std::max(0, shown - 1) * m_columnSpacing;
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(),
            heightForWidth(width + margins.left() + margins.right())};
}

// The height a layout asks for at a given width comes from heightForWidth; the minimum only needs
// room for one row, or a wide grid would be held as tall as a single column.
QSize AdaptiveGridLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    int tallest = 0;
    for (QLayoutItem* item : shownItems())
        tallest = std::max(tallest, item->sizeHint().height());
    return {narrowestColumn() + margins.left() + margins.right(), tallest + margins.top() + margins.bottom()};
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const QRect inside(0, 0, width - margins.left() - margins.right(), 0);
    return arrange(inside, false) + margins.top() + margins.bottom();
}

void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that contentsRect() is worked out from, so it has to run
    // first.
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    const std::vector<QLayoutItem*> items = shownItems();
    const int columnCount = columns(rect.width());
    // The fraction is kept so that rounding does not add up along a row; each item's left edge is
    // rounded only once, after centring. The floor of 0 covers margins wider than the rectangle.
    const double columnWidth =
        std::max(0.0, double(rect.width() - (columnCount - 1) * m_columnSpacing) / columnCount);
    int top = rect.top();
    for (size_t first = 0; first < items.size(); first += size_t(columnCount)) {
        const size_t end = std::min(items.size(), first + size_t(columnCount));
        int rowHeight = 0;
        for (size_t i = first; i < end; ++i)
            rowHeight = std::max(rowHeight, items[i]->sizeHint().height());
        for (size_t i = first; apply && i < end; ++i) {
            const double cellLeft = rect.left() + double(i - first) * (columnWidth + m_columnSpacing);
            const QSize size = items[i]->sizeHint().boundedTo(QSize(int(columnWidth), rowHeight));
            const QPoint origin(int(std::lround(cellLeft + (columnWidth - size.width()) / 2)),
                                top + (rowHeight - size.height()) / 2);
            items[i]->setGeometry(QRect(origin, size));
        }
        top += rowHeight + m_rowSpacing;
    }
    // Each row added a gap below itself, so the last one is taken off: two rows of 30 with gaps of
    // 8 end at 76 and use 68.
    return items.empty() ? 0 : top - m_rowSpacing - rect.top();
}

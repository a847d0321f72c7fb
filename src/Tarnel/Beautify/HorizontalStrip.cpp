/*
 * Wraps a row of widgets in a scroll area whose bars are hidden but still hold the scroll
 * position. Wheel turns, arrow clicks and focus changes all move the horizontal bar, and the bar's
 * signals decide which arrows show. A resize puts the arrows back at the edges.
 */
#include "HorizontalStrip.h"

#include "Tarnel/Beautify/StripScrollButton.h"
#include "Tarnel/Shared/CanvasFocus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// From the strip's edge to its arrow.
constexpr int arrowInset = 2;
// A click scrolls by the width less this much, so the item cut at the edge stays in sight.
constexpr int scrollOverlap = 60;

} // namespace

HorizontalStrip::HorizontalStrip(int spacing, const QMargins& margins, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    CanvasFocus::neverTake(*this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setSpacing(spacing);
    m_row->setContentsMargins(margins);
    // This stretch stays last and takes up the spare width, so the items gather at the leading
    // edge.
    m_row->addStretch();
    setWidget(content);

    // The signal covers the whole application, so scrollToFocus() has to filter it. The connection
    // is kept for the destructor to cut.
    m_focusFollower = connect(qApp, &QApplication::focusChanged, this,
                              [this](QWidget*, QWidget* now) { scrollToFocus(now); });

    using Direction = StripScrollButton::Direction;
    // The arrows are children of the strip, not of the content, so they stay put while the row
    // scrolls.
    m_back = new StripScrollButton(Direction::Back, this);
    m_forward = new StripScrollButton(Direction::Forward, this);
    connect(m_back, &StripScrollButton::clicked, this, [this] { scrollBy(-1); });
    connect(m_forward, &StripScrollButton::clicked, this, [this] { scrollBy(1); });
    QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &HorizontalStrip::showScrollButtons);
    connect(bar, &QScrollBar::rangeChanged, this, &HorizontalStrip::showScrollButtons);
    showScrollButtons();
}

HorizontalStrip::~HorizontalStrip()
{
    disconnect(m_focusFollower);
}

void HorizontalStrip::addWidget(QWidget* item)
{
    // The count includes the closing stretch: the first item goes to index 0, the second to index
    // 1.
    m_row->insertWidget(m_row->count() - 1, item, 0, Qt::AlignVCenter);
}

QSize HorizontalStrip::sizeHint() const
{
    return widget()->sizeHint();
}

QSize HorizontalStrip::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the row, which can scroll; the height is kept whole because
    // nothing scrolls vertically.
    return {0, widget()->sizeHint().height()};
}

void HorizontalStrip::wheelEvent(QWheelEvent* event)
{
    QCoreApplication::sendEvent(horizontalScrollBar(), event);
}

void HorizontalStrip::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    const int top = (height() - StripScrollButton::side) / 2;
    m_back->move(arrowInset, top);
    m_forward->move(width() - arrowInset - StripScrollButton::side, top);
}

void HorizontalStrip::scrollBy(int pages)
{
    QScrollBar* bar = horizontalScrollBar();
    // A viewport 400 wide scrolls by 340; at 100 the difference would be only 40, so the floor of
    // 60 applies. setValue() clamps to the bar's range, so the ends need no check.
    bar->setValue(bar->value() + pages * std::max(scrollOverlap, viewport()->width() - scrollOverlap));
}

void HorizontalStrip::showScrollButtons()
{
    const QScrollBar* bar = horizontalScrollBar();
    m_back->setVisible(bar->value() > bar->minimum());
    m_forward->setVisible(bar->value() < bar->maximum());
    m_back->raise();
    m_forward->raise();
}

void HorizontalStrip::scrollToFocus(QWidget* focused)
{
    // The focused widget is null when the application loses the focus, and it may also lie outside
    // this row.
    if (focused && widget()->isAncestorOf(focused))
        ensureWidgetVisible(focused, m_row->contentsMargins().left(), 0);
}

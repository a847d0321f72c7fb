#include "HorizontalStrip.h"

#include "Tarnel/Shared/CanvasFocus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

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
    m_row->addStretch();
    setWidget(content);

    m_focusFollower = connect(qApp, &QApplication::focusChanged, this,
                              [this](QWidget*, QWidget* now) { scrollToFocus(now); });
}

HorizontalStrip::~HorizontalStrip()
{
    disconnect(m_focusFollower);
}

void HorizontalStrip::addWidget(QWidget* item)
{
    m_row->insertWidget(m_row->count() - 1, item, 0, Qt::AlignVCenter);
}

QSize HorizontalStrip::sizeHint() const
{
    return widget()->sizeHint();
}

QSize HorizontalStrip::minimumSizeHint() const
{
    return {0, widget()->sizeHint().height()};
}

void HorizontalStrip::wheelEvent(QWheelEvent* event)
{
    QCoreApplication::sendEvent(horizontalScrollBar(), event);
}

void HorizontalStrip::scrollToFocus(QWidget* focused)
{
    if (focused && widget()->isAncestorOf(focused))
        ensureWidgetVisible(focused, m_row->contentsMargins().left(), 0);
}

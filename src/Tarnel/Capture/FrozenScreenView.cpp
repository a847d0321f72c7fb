#include "FrozenScreenView.h"

#include "QuilloryCore/Geometry.h"

#include <QKeyEvent>
#include <QLineF>
#include <QPainter>

namespace {

constexpr qreal dragDistance = 2;

} // namespace

FrozenScreenView::FrozenScreenView(const QImage& frozenScreen, QWidget* parent)
    : QWidget(parent), m_backdrop(QPixmap::fromImage(frozenScreen))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void FrozenScreenView::paintBackdrop(QPainter& painter, const QRect& area) const
{
    const qreal xScale = qreal(m_backdrop.width()) / width();
    const qreal yScale = qreal(m_backdrop.height()) / height();
    const QRectF source(area.x() * xScale, area.y() * yScale, area.width() * xScale, area.height() * yScale);
    painter.drawPixmap(QRectF(area), m_backdrop, source);
}

void FrozenScreenView::end(const std::function<void()>& report)
{
    if (m_ended)
        return;
    m_ended = true;
    report();
}

void FrozenScreenView::cancel()
{
    end([this] {
        if (onCancel)
            onCancel();
    });
}

bool FrozenScreenView::isDrag(const QPointF& pressedAt, const QPointF& position)
{
    return QLineF(pressedAt, position).length() >= dragDistance;
}

QRegion FrozenScreenView::pixelsTouched(const QRectF& rect)
{
    if (Geometry::isNull(rect))
        return QRegion();
    return QRegion(Geometry::standardized(rect).toAlignedRect());
}

void FrozenScreenView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    cancel();
    event->accept();
}

void FrozenScreenView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

/*
 * Covers the page area with two pictures that one animation, running from 0 to 1, slides and fades
 * in step, and hides itself when it finishes.
 */
#include "PageTransition.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int transitionMilliseconds = 350;

} // namespace

PageTransition::PageTransition(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_animation->setDuration(transitionMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_animation, &QVariantAnimation::finished, this, &QWidget::hide);
}

void PageTransition::run(const QPixmap& outgoing, const QPixmap& incoming, const QRect& area)
{
    m_outgoing = outgoing;
    m_incoming = incoming;
    setGeometry(area);
    raise();
    show();
    // stop() emits no finished signal, so restarting during a run does not hide the overlay.
    m_animation->stop();
    m_animation->start();
}

void PageTransition::paintEvent(QPaintEvent*)
{
    const qreal progress = m_animation->currentValue().toReal();
    // The trailing edge is on the right, or on the left in a right-to-left layout.
    const qreal direction = layoutDirection() == Qt::LeftToRight ? 1 : -1;
    const qreal travel = width() * direction;
    QPainter painter(this);
    // The live page lies beneath, so the ground is filled first. At progress 0.25 and a width of
    // 572, left to right, the outgoing picture is at -143 with opacity 0.75 and the incoming one
    // at 429 with 0.25.
    painter.fillRect(rect(), palette().window());
    painter.setOpacity(1 - progress);
    painter.drawPixmap(QPointF(-travel * progress, 0), m_outgoing);
    painter.setOpacity(progress);
    painter.drawPixmap(QPointF(travel * (1 - progress), 0), m_incoming);
}

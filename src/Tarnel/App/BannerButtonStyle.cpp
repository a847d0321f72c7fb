/*
 * Sizes, paints and hit-tests a button from its label. `shape` supplies both the filled area and
 * the clickable one, so the two stay the same when the corner radius changes. Text and font are
 * set in the constructor, before any size is asked for, because `sizeHint` measures them.
 */
#include "BannerButtonStyle.h"

#include "Tarnel/Shared/SystemFont.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
constexpr qreal cornerRadius = 7;

QColor background(bool prominent, bool pressed)
{
    if (prominent)
        return QColor::fromRgbF(0, 0, 0, pressed ? 0.6f : 0.8f);
    return QColor::fromRgbF(0, 0, 0, pressed ? 0.16f : 0.08f);
}

QColor foreground(bool prominent)
{
    return prominent ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

} // namespace

BannerButtonStyle::BannerButtonStyle(const QString& text, bool prominent, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent)
{
    setText(text);
    setFont(systemFont(12, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BannerButtonStyle::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // A label 80 wide in a font 15 high gives 104 by 27.
    return QSize(metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
                 metrics.height() + 2 * verticalPadding);
}

QPainterPath BannerButtonStyle::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return path;
}

bool BannerButtonStyle::hitButton(const QPoint& position) const
{
    // A QPoint names a pixel's top left corner; half a pixel more tests its centre.
    return shape().contains(QPointF(position) + QPointF(0.5, 0.5));
}

void BannerButtonStyle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(), background(m_prominent, isDown()));
    painter.setPen(foreground(m_prominent));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

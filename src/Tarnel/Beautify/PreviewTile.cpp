/*
 * Paints a checkable tile in layers: a faint fill, the picture or a spinner, the outline, the
 * focus ring and the caption. The picture comes from a callback during painting and is not kept,
 * so a paint shows what the callback has at that moment. The spinner is shared, so this tile stops
 * it for itself, either when a picture is there or when the tile is hidden.
 */
#include "PreviewTile.h"

#include "Tarnel/Beautify/BusySpinner.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 8;
constexpr qreal fillOpacity = 0.06;
constexpr qreal outlineOpacity = 0.10;
constexpr qreal selectedOutline = 2.5;
constexpr qreal fitInset = 4;
constexpr int captionSpacing = 4;
constexpr qreal focusGap = 2;
constexpr qreal focusRingWidth = 1.5;

QFont captionFont()
{
    return InterfaceStyle::font(InterfaceStyle::TextStyle::Caption);
}

QPainterPath roundedBox(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

PreviewTile::PreviewTile(const QString& caption, bool compact, Fill fill, std::function<QPixmap()> picture,
                         QWidget* parent)
    : QAbstractButton(parent), m_box(boxSize(compact)), m_fill(fill), m_picture(std::move(picture))
{
    setText(caption);
    setAccessibleName(caption);
    setCheckable(true);
    CanvasFocus::leaveOnClick(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PreviewTile::boxSize(bool compact)
{
    return compact ? QSize(92, 62) : QSize(88, 60);
}

QSize PreviewTile::sizeHint() const
{
    // The caption has no say in the width, so a long one is shortened when painted.
    return {m_box.width(), m_box.height() + captionSpacing + QFontMetrics(captionFont()).height()};
}

void PreviewTile::paintEvent(QPaintEvent*)
{
    const QPalette& colours = palette();
    const bool selected = isChecked();
    const QRectF box(QPointF(0, 0), QSizeF(m_box));
    // Half a pixel in, a line one pixel wide covers whole pixels along the straight edges and
    // stays inside the box.
    const QPainterPath shape = roundedBox(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    painter.fillPath(shape, InterfaceStyle::primary(colours, fillOpacity));
    // Asked once per paint, so the null test and the drawing see the same pixmap.
    const QPixmap picture = m_picture();
    if (picture.isNull()) {
        BusySpinner::shared().paint(painter, box.center(), *this);
    } else {
        BusySpinner::shared().stop(*this);
        // The clip rounds the picture's corners. It must be gone before the outline is drawn,
        // because the outline is centred on the same path and would lose its outer half.
        painter.save();
        painter.setClipPath(shape);
        paintPicture(painter, box, picture);
        painter.restore();
    }
    // drawPath also fills with the current brush, which would cover the picture.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(selected ? QPen(InterfaceStyle::accent(colours), selectedOutline)
                            : QPen(InterfaceStyle::primary(colours, outlineOpacity), 1));
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(InterfaceStyle::accent(colours, 0.6), focusRingWidth));
        // The ring sits 2.5 + 2 = 4.5 pixels in, with its corner radius reduced to 8 - 2.25 = 5.75
        // to follow the outline.
        const qreal inset = selectedOutline + focusGap;
        painter.drawPath(roundedBox(box.adjusted(inset, inset, -inset, -inset), cornerRadius - inset / 2));
    }

    painter.setFont(captionFont());
    painter.setPen(selected ? InterfaceStyle::accent(colours) : InterfaceStyle::secondary(colours));
    const QRect captionRect(0, m_box.height() + captionSpacing, width(),
                            height() - m_box.height() - captionSpacing);
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, captionRect.width()));
}

void PreviewTile::paintPicture(QPainter& painter, const QRectF& box, const QPixmap& picture) const
{
    const QSizeF size = picture.deviceIndependentSize();
    const QRectF area = m_fill == Fill::Fit ? box.adjusted(fitInset, fitInset, -fitInset, -fitInset) : box;
    // A 200 × 100 picture in the 88 × 60 box: Fit has an area of 80 × 52 and shows it at 80 × 40;
    // Cover shows it at 120 × 60, and the caller's clip cuts 16 pixels from either side.
    const QSizeF shown =
        size.scaled(area.size(), m_fill == Fill::Fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center() - QPointF(shown.width(), shown.height()) / 2, shown);
    // The source rectangle counts the pixmap's own pixels while the target is in logical ones, so
    // a high-density picture is still drawn whole.
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

void PreviewTile::hideEvent(QHideEvent* event)
{
    // A hidden tile is not painted, so the stop in paintEvent would not be reached.
    BusySpinner::shared().stop(*this);
    QAbstractButton::hideEvent(event);
}

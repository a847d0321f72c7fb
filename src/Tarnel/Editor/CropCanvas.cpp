/*
 * Paints a picture with a crop box over it and turns left-button drags into new crops. The crop is
 * held in fractions of the picture and mapped through fittedRect() for painting as well as for hit
 * testing, so a handle is grabbed where it is drawn. The size, crop and preview setters ignore a
 * value equal to the held one, which lets an owner pass its whole state after each change at
 * little cost. cropDragged comes only from mouse moves, so answering it with setCrop() does not
 * loop.
 */
#include "CropCanvas.h"

#include "QuilloryCore/Geometry.h"
#include "Tarnel/Beautify/BusySpinner.h"
#include "Tarnel/Editor/CropSheetGeometry.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr double pictureInset = 24;
constexpr double dimmingOpacity = 0.55;
constexpr double thirdsOpacity = 0.45;
constexpr double thirdsWidth = 0.75;
constexpr double borderWidth = 1.5;
constexpr double handleWidth = 3.5;

} // namespace

CropCanvas::CropCanvas(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Crop area"));
    // Qt no longer clears the background with this set, so paintEvent() has to cover the whole
    // widget; its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CropCanvas::setPictureSize(const QSizeF& turnedSize)
{
    if (Geometry::equal(turnedSize, m_pictureSize))
        return;
    m_pictureSize = turnedSize;
    // The fitted rectangle follows the picture's shape, so the pixmap held for the old shape has
    // the wrong size.
    scalePreview();
    update();
}

void CropCanvas::setCrop(const QRectF& crop)
{
    if (Geometry::equal(crop, m_crop))
        return;
    m_crop = crop;
    update();
}

void CropCanvas::setAspect(CropAspect aspect)
{
    // Needs no repaint: the lock is read by the next drag step and leaves the present crop alone.
    m_aspect = aspect;
}

void CropCanvas::setPreview(const std::optional<QImage>& preview, const QImage& scaled)
{
    // No preview becomes a null image, whose cache key is 0, so clearing an already empty canvas
    // returns early below.
    const QImage image = preview.value_or(QImage());
    if (image.cacheKey() == m_preview.cacheKey())
        return;
    m_preview = image;
    scalePreview(scaled);
    update();
}

QRectF CropCanvas::fittedRect() const
{
    const QRectF area = Geometry::inset(QRectF(rect()), pictureInset, pictureInset);
    // For a widget of 820 by 500 and a 1600 by 900 picture the area is 772 by 452, the scale
    // min(0.4825, 0.502), and the result 772 by 434.25.
    return CropSheetGeometry::fittedRect(m_pictureSize, Geometry::isNull(area) ? QRectF() : area);
}

QSize CropCanvas::previewPixels() const
{
    const QRectF fitted = fittedRect();
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(fitted.width() * ratio), qRound(fitted.height() * ratio));
}

QImage CropCanvas::scaledPreview(const QImage& preview, const QSize& pixels)
{
    if (preview.isNull() || pixels.isEmpty())
        return QImage();
    // The target already has the picture's proportions up to rounding. Keeping the ratio here
    // could come out a pixel short and fail the size check in scalePreview().
    return preview.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CropCanvas::scalePreview(const QImage& scaled)
{
    const QSize pixels = previewPixels();
    // A copy scaled for an earlier layout no longer matches after a resize, and the scaling is
    // then done here.
    m_scaledPreview = QPixmap::fromImage(scaled.size() == pixels ? scaled : scaledPreview(m_preview, pixels));
    // Makes the pixmap cover points rather than pixels: 1544 pixels at ratio 2 are drawn 772 wide.
    m_scaledPreview.setDevicePixelRatio(devicePixelRatioF());
}

void CropCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), InterfaceStyle::underPageBackground(palette()));
    const QRectF fitted = fittedRect();
    if (!m_scaledPreview.isNull()) {
        BusySpinner::shared().stop(*this);
        // A whole-pixel position keeps the pre-scaled copy on the unscaled drawing path.
        painter.drawPixmap(QPointF(std::round(fitted.x()), std::round(fitted.y())), m_scaledPreview);
    } else if (fitted.isEmpty()) {
        // Without a picture there is nothing to wait for.
        BusySpinner::shared().stop(*this);
    } else {
        BusySpinner::shared().paint(painter, fitted.center(), *this);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    paintOverlay(painter, fitted, CropSheetGeometry::cropBox(fitted, m_crop));
}

void CropCanvas::paintOverlay(QPainter& painter, const QRectF& fitted, const QRectF& box) const
{
    painter.fillPath(CropSheetGeometry::dimming(fitted, box), QColor::fromRgbF(0, 0, 0, dimmingOpacity));

    // Flat ends: the lines stop at the box's edges.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, thirdsOpacity), thirdsWidth, Qt::SolidLine, Qt::FlatCap));
    const auto lines = CropSheetGeometry::thirds(box);
    painter.drawLines(lines.data(), int(lines.size()));

    // Stroked inside the box's edge.
    painter.setPen(QPen(Qt::white, borderWidth));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen width, the stroke covers the outermost 1.5 points of the box. A box
    // too small for that gets no border.
    if (const QRectF border = Geometry::inset(box, borderWidth / 2, borderWidth / 2);
        !Geometry::isNull(border))
        painter.drawRect(border);

    painter.setPen(QPen(Qt::white, handleWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(CropSheetGeometry::cornerHandles(box));
}

void CropCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scalePreview();
}

void CropCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared before the early return below, so a press on an empty canvas cannot leave an older
    // drag active.
    m_dragStart.reset();
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty())
        return;
    const QPointF at = event->position();
    if (const auto handle = CropSheetGeometry::handle(at, CropSheetGeometry::cropBox(fitted, m_crop)))
        m_dragStart = DragStart{at, m_crop, *handle};
}

void CropCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStart || !(event->buttons() & Qt::LeftButton))
        return;
    // The stored size is already turned, hence 0 turns for its aspect.
    const QRectF crop = CropSheetGeometry::dragged(
        m_dragStart->crop, m_dragStart->handle, event->position() - m_dragStart->pressedAt, fittedRect(),
        m_aspect, CropSheetGeometry::pixelAspect(m_pictureSize, 0));
    if (Geometry::equal(crop, m_crop))
        return;
    // Stored before the signal, so a setCrop() with the same crop from a receiver returns at once.
    m_crop = crop;
    update();
    Q_EMIT cropDragged(crop);
}

void CropCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStart.reset();
}

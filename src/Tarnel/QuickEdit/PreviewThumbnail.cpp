/*
 * Shows a picture scaled to a fixed size and turns mouse input into a double click callback or a
 * file drag. A left press stores its position, moves are measured against it, and startDrag() runs
 * once the pointer has gone far enough. The drag blocks there until it ends, with the callback
 * told before and after.
 */
#include "PreviewThumbnail.h"

#include "Tarnel/QuickEdit/FloatingPanel.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

constexpr QSizeF largest(276, 180);
constexpr qreal cornerRadius = 8;
constexpr qreal strokeOpacity = 0.10;
constexpr int dragPixmapSide = 96;

QSize fittedSize(const QImage& image)
{
    // Scales by the tighter side, and enlarges small pictures too: 1920 by 1080 becomes 276 by
    // 155, and 100 by 100 becomes 180 by 180.
    return (image.deviceIndependentSize().scaled(largest, Qt::KeepAspectRatio)).toSize();
}

} // namespace

PreviewThumbnail::PreviewThumbnail(const QImage& image, const QString& filePath, QWidget* parent)
    : QWidget(parent), m_image(image), m_filePath(filePath)
{
    setFixedSize(fittedSize(image));
    setToolTip(QStringLiteral("Double-click to edit, or drag into any app"));
}

std::unique_ptr<QMimeData> PreviewThumbnail::dragContents() const
{
    auto contents = std::make_unique<QMimeData>();
    // Checked at the time of the drag, since the file may have gone after the thumbnail was made.
    if (QFileInfo(m_filePath).isFile())
        contents->setUrls({QUrl::fromLocalFile(m_filePath)});
    return contents;
}

void PreviewThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(QRectF(rect()), m_image);
    // Lifts the clip before the outline is drawn; the clip would cut off the outer half of the
    // line.
    painter.restore();
    painter.setPen(QPen(InterfaceStyle::primary(palette(), strokeOpacity), 1));
    painter.drawPath(shape);
}

void PreviewThumbnail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
}

void PreviewThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    const bool dragged = (event->position().toPoint() - m_pressPosition).manhattanLength() >=
                         QApplication::startDragDistance();
    if ((event->buttons() & Qt::LeftButton) && dragged)
        startDrag();
}

void PreviewThumbnail::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick();
}

void PreviewThumbnail::startDrag()
{
    auto* drag = new QDrag(this);
    // The drag takes ownership of the contents, hence the release().
    drag->setMimeData(dragContents().release());
    drag->setPixmap(QPixmap::fromImage(
        m_image.scaled(dragPixmapSide, dragPixmapSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Taken before the first callback and kept until the method returns, so it also covers the
    // last callback, which still reads a member of this widget.
    const FloatingPanel::ReleaseHold hold(*window());
    if (onDragging)
        onDragging(true);
    drag->exec(Qt::CopyAction);
    if (onDragging)
        onDragging(false);
}

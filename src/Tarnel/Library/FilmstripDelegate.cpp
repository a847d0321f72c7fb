/*
 * Draws a strip cell in three steps: a rounded shape, the record's thumbnail or a flat placeholder
 * inside it, and an outline around it. Each paint looks the record up from its index and asks the
 * shared cache for the picture, so the delegate holds no state per cell. The identifier of the
 * open screenshot is set at construction and not changed here.
 */
#include "FilmstripDelegate.h"

#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal openOutline = 3;
constexpr qreal outline = 1;
constexpr qreal outlineOpacity = 0.10;
constexpr qreal placeholderOpacity = 0.20;

} // namespace

FilmstripDelegate::FilmstripDelegate(ThumbnailCache& thumbnails, std::optional<QUuid> openID, QObject* parent)
    : QStyledItemDelegate(parent), m_thumbnails(thumbnails), m_openID(openID)
{}

QSize FilmstripDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return faceSize;
}

void FilmstripDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const Screenshot* screenshot = ScreenshotListModel::screenshot(index);
    if (!screenshot)
        return;
    // Anchored to the cell's top left at the fixed size; the cell's own width and height play no
    // part.
    const QRectF face(QPointF(option.rect.topLeft()), QSizeF(faceSize));
    QPainterPath shape;
    shape.addRoundedRect(face, cornerRadius, cornerRadius);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const qreal scale = painter->device()->devicePixelRatioF();
    // The cache is asked in device pixels: at a scale of 2 the 96 × 60 face needs 192 × 120.
    const QPixmap thumbnail =
        m_thumbnails.pixmap(*screenshot, (face.size() * scale).toSize(), ThumbnailCache::Fit::Fill);
    if (thumbnail.isNull()) {
        QColor placeholder = InterfaceStyle::secondary(option.palette);
        placeholder.setAlphaF(placeholder.alphaF() * placeholderOpacity);
        painter->fillPath(shape, placeholder);
    } else {
        painter->setClipPath(shape);
        painter->drawPixmap(face, thumbnail, QRectF(thumbnail.rect()));
        // The stroke is centred on the shape's edge, so a clip still in force would cut off its
        // outer half, 1.5 of the open outline's 3.
        painter->setClipping(false);
    }

    const bool open = m_openID == screenshot->id();
    QPen pen = open ? QPen(InterfaceStyle::accent(option.palette), openOutline)
                    : QPen(InterfaceStyle::primary(option.palette, outlineOpacity), outline);
    pen.setMiterLimit(10);
    painter->strokePath(shape, pen);
    painter->restore();
}

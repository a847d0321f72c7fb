/*
 * Paints one library card: a rounded box with the thumbnail, star, selection mark and ring, and
 * below it a line for the date and one for the pixel size. cardSize(), thumbnailBox() and the text
 * lines share the same constants and rounding, and have to change together. To keep scrolling
 * cheap, backings and rings come from the pixmap cache, date texts are remembered per record, and
 * text outside the exposed region is skipped. The date format can be made ahead on another thread
 * by calling prepareDateFormat() before the card is constructed.
 */
#include "LibraryCard.h"

#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/SelectionMark.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <utility>

namespace {

using InterfaceStyle::TextStyle;

// The date and time of a card, as the locale writes a month's short name, the day and the time.
IcuDateFormat dateFormat()
{
    // A skeleton only names the wanted fields: the locale sets their order, and \"j\" leaves the
    // 12- or 24-hour clock to it.
    return IcuDateFormat::fromSkeleton(QStringLiteral("MMMdjmm"), QLocale());
}

// The one slot between prepareDateFormat(), which fills it, and takeDateFormat(), which empties
// it. It has no lock, so both belong on the same thread.
QFuture<IcuDateFormat>& preparedDateFormat()
{
    static QFuture<IcuDateFormat> prepared;
    return prepared;
}

// Waits if the prepared format is still being made. Taking a result uses the future up, so the
// slot is emptied first; a later card finds it invalid and makes its format on the spot.
IcuDateFormat takeDateFormat()
{
    QFuture<IcuDateFormat> prepared = std::exchange(preparedDateFormat(), QFuture<IcuDateFormat>());
    return prepared.isValid() ? prepared.takeResult() : dateFormat();
}

constexpr qreal boxRatio = 1.6;
constexpr qreal cornerRadius = 10;
constexpr qreal thumbnailPadding = 8;
constexpr int boxToText = 8;
constexpr int lineSpacing = 2;
constexpr qreal overlayPadding = 8;
constexpr qreal starSide = 16;
constexpr qreal selectedRing = 3;
constexpr qreal hoverRing = 2;
constexpr qreal hoverRingOpacity = 0.6;
constexpr qreal unselectedOpacity = 0.85;
// The quaternary label colour (the text colour at 10 %), at 40 %.
constexpr qreal boxFillOpacity = 0.10 * 0.40;
const QColor starColour(255, 204, 0);

QPainterPath roundedBox(const QRectF& box)
{
    QPainterPath path;
    path.addRoundedRect(box, cornerRadius, cornerRadius);
    return path;
}

// Filling a translucent rounded shape costs the raster engine several times more than drawing a
// picture of it, and every card has the same box: its backing and rings are drawn once per size,
// scale and colour into pictures, which extend `pictureMargin` beyond the box for the rings.
constexpr qreal pictureMargin = 2;

// The size, scale, both colours and the ring's width form the key, so cards alike in these share
// one picture, while another palette or screen scale gets its own.
QPixmap boxPicture(QSizeF box, qreal scale, const QColor& fill, const QPen& ring)
{
    const QString key = QStringLiteral("LibraryCard %1x%2@%3 %4 %5/%6")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(scale)
                            .arg(fill.rgba())
                            .arg(ring.color().rgba())
                            .arg(ring.widthF());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // A 240 × 150 box at a scale of 2 gives a picture of 488 × 308 pixels. The widest ring, 3,
    // reaches 1.5 beyond the box and so fits the margin of 2.
    const QSizeF size = box + QSizeF(2 * pictureMargin, 2 * pictureMargin);
    picture = QPixmap((size * scale).toSize());
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedBox(QRectF(QPointF(pictureMargin, pictureMargin), box));
    painter.fillPath(shape, fill);
    painter.strokePath(shape, ring);
    // Painting has to be over before the picture is shared with the cache and the caller.
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

void drawBoxPicture(QPainter& painter, const QRectF& box, const QColor& fill, const QPen& ring)
{
    const qreal scale = painter.device()->devicePixelRatioF();
    painter.drawPixmap(box.topLeft() - QPointF(pictureMargin, pictureMargin),
                       boxPicture(box.size(), scale, fill, ring));
}

// The pixmap is decoded at the size it is shown: centred on whole pixels, it is drawn unscaled.
QPointF centredOrigin(QSizeF size, const QRectF& within)
{
    // A width of 101 centred on 120 would start at 69.5; rounding puts it at 70.
    const QPointF origin = within.center() - QPointF(size.width(), size.height()) / 2;
    return QPointF(std::round(origin.x()), std::round(origin.y()));
}

} // namespace

// Fonts, metrics, star, date format and time zone are set up once here and reused by every paint.
// A format prepared beforehand is used up by this card.
LibraryCard::LibraryCard(ThumbnailCache& thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), m_thumbnails(thumbnails),
      m_dateFont(InterfaceStyle::font(TextStyle::Callout, QFont::Medium)),
      m_sizeFont(InterfaceStyle::font(TextStyle::Caption)), m_dateMetrics(m_dateFont),
      m_sizeMetrics(m_sizeFont), m_star(SymbolIcon::icon(QStringLiteral("star.fill"), starColour)),
      m_dateFormat(takeDateFormat()), m_timeZone(QTimeZone::systemTimeZone())
{}

// The call returns at once and a pool thread makes the format. Called after the card exists, it
// only serves the next one.
void LibraryCard::prepareDateFormat()
{
    preparedDateFormat() = QtConcurrent::run(&dateFormat);
}

// A width of 240 gives a box 150 high; with text lines of 18 and 15 the card is 150 + 8 + 18 + 2 +
// 15 = 193 high.
QSize LibraryCard::cardSize(int width) const
{
    const int box = qRound(width / boxRatio);
    return QSize(width, box + boxToText + m_dateMetrics.height() + lineSpacing + m_sizeMetrics.height());
}

QRectF LibraryCard::thumbnailBox(const QRectF& card)
{
    return QRectF(card.topLeft(), QSizeF(card.width(), qRound(card.width() / boxRatio)));
}

// Rings reach beyond the card, so clipping or repainting has to use this rectangle: a card at (20,
// 20) of 240 × 193 becomes (18, 18) of 244 × 197.
QRect LibraryCard::paintedRect(const QRect& card)
{
    const int margin = int(std::ceil(pictureMargin));
    return card.adjusted(-margin, -margin, margin, margin);
}

QString LibraryCard::dateText(const Screenshot& screenshot) const
{
    // The address is only a key. The stored creation time is compared as well, so a changed date,
    // or another record at a reused address, gets fresh text. A new entry is empty, which forces
    // its first formatting.
    auto& cached = m_dates[&screenshot];
    if (cached.first != screenshot.createdAt() || cached.second.isEmpty())
        cached = {screenshot.createdAt(), m_dateFormat.format(screenshot.createdAt(), m_timeZone)};
    return cached.second;
}

QString LibraryCard::sizeText(const Screenshot& screenshot)
{
    // Plain digits without the locale's grouping, such as 1920 × 1080.
    return QString::number(screenshot.originalWidth()) + QStringLiteral(" × ") +
           QString::number(screenshot.originalHeight());
}

QSize LibraryCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The same for every index; it follows the card width alone.
    return cardSize(m_cardWidth);
}

void LibraryCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Screenshot* screenshot = ScreenshotListModel::screenshot(index);
    if (!screenshot)
        return;
    painter->save();
    // Every picture is drawn at its own size on whole pixels: smoothing, which the view's painter
    // comes with, would only send it down the raster engine's slow path, several times dearer.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // So would a clip of many rectangles, as when thumbnails of scattered cards arrive at once; the
    // part of it a card lies in is mostly one.
    if (m_exposed.rectCount() > 1)
        painter->setClipRect(paintedRect(option.rect), Qt::IntersectClip);
    paintBox(*painter, option, *screenshot);
    paintText(*painter, option, *screenshot);
    painter->restore();
}

void LibraryCard::paintBox(QPainter& painter, const QStyleOptionViewItem& option,
                           const Screenshot& screenshot) const
{
    const bool selected = m_selectedIDs.contains(screenshot.id());
    const QRectF box = thumbnailBox(option.rect);
    painter.save();
    // Applies to all that is drawn until the restore, thumbnail and star included; the text below
    // keeps full strength.
    painter.setOpacity(m_selecting && !selected ? unselectedOpacity : 1);
    drawBoxPicture(painter, box, InterfaceStyle::primary(option.palette, boxFillOpacity), Qt::NoPen);

    const QRectF inner =
        box.adjusted(thumbnailPadding, thumbnailPadding, -thumbnailPadding, -thumbnailPadding);
    // The box less 8 on each side is 224 × 134 for a card 240 wide; at a scale of 2 the cache is
    // asked for 448 × 268 device pixels.
    const qreal scale = painter.device()->devicePixelRatioF();
    const QPixmap thumbnail =
        m_thumbnails.pixmap(screenshot, (inner.size() * scale).toSize(), ThumbnailCache::Fit::Inside);
    if (!thumbnail.isNull()) {
        // Back from device pixels to the painter's units, so that one pixel of the picture meets
        // one of the screen.
        const QSizeF shown = QSizeF(thumbnail.size()) / scale;
        painter.drawPixmap(QRectF(centredOrigin(shown, inner), shown), thumbnail, QRectF(thumbnail.rect()));
    }

    if (screenshot.isFavorite()) {
        const QRectF star(box.right() - overlayPadding - starSide, box.top() + overlayPadding, starSide,
                          starSide);
        m_star.paint(&painter, star.toRect());
    }
    if (m_selecting)
        SelectionMark::paint(painter, box.topLeft() + QPointF(overlayPadding, overlayPadding), selected,
                             option.palette);

    // A selected card shows only its own ring, even under the pointer. The transparent fill leaves
    // the thumbnail beneath untouched.
    if (selected) {
        drawBoxPicture(painter, box, Qt::transparent,
                       QPen(InterfaceStyle::accent(option.palette), selectedRing));
    } else if (option.state & QStyle::State_MouseOver) {
        drawBoxPicture(painter, box, Qt::transparent,
                       QPen(InterfaceStyle::accent(option.palette, hoverRingOpacity), hoverRing));
    }
    painter.restore();
}

void LibraryCard::paintText(QPainter& painter, const QStyleOptionViewItem& option,
                            const Screenshot& screenshot) const
{
    const QRectF box = thumbnailBox(option.rect);
    // Everything below the box, rounded outwards so that a partly covered pixel counts. A repaint
    // of the box alone thus skips the costly text; an empty exposed region counts as unknown, and
    // the text is drawn.
    const QRect lines = QRectF(box.bottomLeft(), QRectF(option.rect).bottomRight()).toAlignedRect();
    if (!m_exposed.isEmpty() && !m_exposed.intersects(lines))
        return;
    const QRectF dateLine(box.left(), box.bottom() + boxToText, box.width(), m_dateMetrics.height());
    painter.setFont(m_dateFont);
    painter.setPen(InterfaceStyle::primary(option.palette));
    // The width is cut to a whole number, so the shortened text is never allowed more room than
    // the box has.
    painter.drawText(dateLine, Qt::AlignLeft | Qt::AlignVCenter,
                     m_dateMetrics.elidedText(dateText(screenshot), Qt::ElideRight, int(box.width())));

    // Uses the gaps and line heights that cardSize() adds up, so this line ends at the card's
    // bottom edge.
    const QRectF sizeLine(box.left(), dateLine.bottom() + lineSpacing, box.width(), m_sizeMetrics.height());
    painter.setFont(m_sizeFont);
    painter.setPen(InterfaceStyle::secondary(option.palette));
    painter.drawText(sizeLine, Qt::AlignLeft | Qt::AlignVCenter,
                     m_sizeMetrics.elidedText(sizeText(screenshot), Qt::ElideRight, int(box.width())));
}

#pragma once

// One screenshot of the library grid, painted by the grid's view (an item delegate: no widget per
// card). The thumbnail lies fitted in a box of ratio 1.6 with the favourite star in its top-right
// corner, the selection mark in its top-left corner in selection mode, and a ring when the card is
// selected or the pointer is over it (State_MouseOver: the view tracks the mouse); under the box
// stand the creation time without year and the pixel size.
//
// Selection mode, the selected ids and the card width come from the host through the setters; the
// host repaints its view after changing them. The thumbnail comes from the cache: a placeholder is
// painted until it has been decoded, and the model's dataChanged for that row repaints the card.
// GUI thread only.

#include "QuilloryCore/Search/IcuDateFormat.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QRegion>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimeZone>
#include <QUuid>

class Screenshot;
class ThumbnailCache;

class LibraryCard final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit LibraryCard(ThumbnailCache& thumbnails, QObject* parent = nullptr);

    // Starts making the date format of cards on a pooled thread, for the next card made: the locale's
    // date data is slow to load, and a launch makes its first card just before its first frame.
    static void prepareDateFormat();

    void setSelecting(bool selecting) { m_selecting = selecting; }
    void setSelectedIDs(const QSet<QUuid>& ids) { m_selectedIDs = ids; }
    void setCardWidth(int width) { m_cardWidth = width; }
    // The part of the view its paint event covers, or an empty region for all of it: the lines of
    // text of a card outside it are not laid out, as when only the card's thumbnail is repainted.
    void setExposedRegion(const QRegion& region) { m_exposed = region; }

    // The card of that width: the thumbnail box, then the two lines of text under it.
    QSize cardSize(int width) const;
    // The box of a card whose rectangle is `card`.
    static QRectF thumbnailBox(const QRectF& card);
    // All a card whose rectangle is `card` paints: its box's ring reaches a little beyond it.
    static QRect paintedRect(const QRect& card);
    // The creation time as the card shows it, in the user's locale and time zone.
    QString dateText(const Screenshot& screenshot) const;
    // "2880 × 1800".
    static QString sizeText(const Screenshot& screenshot);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintBox(QPainter& painter, const QStyleOptionViewItem& option, const Screenshot& screenshot) const;
    void paintText(QPainter& painter, const QStyleOptionViewItem& option, const Screenshot& screenshot) const;

    ThumbnailCache& m_thumbnails;
    // Made once: resolving a font and measuring it cost more than the rest of a card.
    QFont m_dateFont;
    QFont m_sizeFont;
    QFontMetrics m_dateMetrics;
    QFontMetrics m_sizeMetrics;
    bool m_selecting = false;
    QSet<QUuid> m_selectedIDs;
    int m_cardWidth = 220;
    QRegion m_exposed;
    QIcon m_star;
    IcuDateFormat m_dateFormat;
    QTimeZone m_timeZone;
    // Formatting a date costs more than painting a card: each record's text, with the time it shows.
    mutable QHash<const Screenshot*, std::pair<QDateTime, QString>> m_dates;
};

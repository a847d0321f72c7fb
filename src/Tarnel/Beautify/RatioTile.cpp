/*
 * Paints two lines of text on a rounded rectangle whose colours follow the checked and focus
 * states. The title is kept as the button's own text and the subtitle in a member; both are joined
 * for the accessible name. When painted they form one block, centred vertically in whatever height
 * the tile has.
 */
#include "RatioTile.h"

#include "Tarnel/Shared/CanvasFocus.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr qreal cornerRadius = 8;
constexpr qreal selectedFill = 0.20;
constexpr qreal plainFill = 0.06;
constexpr qreal outlineWidth = 2;
constexpr int lineSpacing = 2;

QFont titleFont()
{
    return InterfaceStyle::font(InterfaceStyle::TextStyle::Body, QFont::DemiBold);
}

QFont subtitleFont()
{
    return InterfaceStyle::font(InterfaceStyle::TextStyle::Caption);
}

} // namespace

RatioTile::RatioTile(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), m_subtitle(subtitle)
{
    setText(title);
    setAccessibleName(title + QLatin1Char(' ') + subtitle);
    setCheckable(true);
    CanvasFocus::leaveOnClick(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RatioTile::paintEvent(QPaintEvent*)
{
    const QPalette& colours = palette();
    const bool selected = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The inset is half the pen's width of 2, so the outline lies wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Selection takes precedence: a checked tile has a full-strength outline, one that only has
    // focus gets 0.6, and any other has none.
    painter.setPen(selected || hasFocus()
                       ? QPen(InterfaceStyle::accent(colours, selected ? 1 : 0.6), outlineWidth)
                       : Qt::NoPen);
    painter.setBrush(selected ? InterfaceStyle::accent(colours, selectedFill)
                              : InterfaceStyle::primary(colours, plainFill));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    // At height 46, with lines of 18 and 14, the block starts at (46 - 18 - 2 - 14) / 2 = 6. The
    // subtitle then starts at 26 and ends at 40, which leaves 6 below as well.
    const int top = (height() - title.height() - lineSpacing - subtitle.height()) / 2;
    painter.setFont(titleFont());
    painter.setPen(InterfaceStyle::primary(colours));
    painter.drawText(QRect(0, top, width(), title.height()), Qt::AlignCenter, text());
    painter.setFont(subtitleFont());
    painter.setPen(InterfaceStyle::secondary(colours));
    painter.drawText(QRect(0, top + title.height() + lineSpacing, width(), subtitle.height()),
                     Qt::AlignCenter, m_subtitle);
}

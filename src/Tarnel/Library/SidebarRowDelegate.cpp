/*
 * Draws a sidebar row in one of two ways, chosen by HeaderRole. A header is plain text painted
 * directly; any other row is drawn by the widget's style, with its title shortened beforehand and
 * the trailing text painted on top. The trailing text therefore has to be measured before the
 * title is laid out. Row heights are fixed by kind, and only the width comes from the base
 * delegate.
 */
#include "SidebarRowDelegate.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QApplication>
#include <QPainter>

namespace {

using InterfaceStyle::TextStyle;

constexpr int rowHeight = 28;
constexpr int headerHeight = 26;
constexpr int horizontalPadding = 8;
constexpr int trailingGap = 6;

QFont headerFont()
{
    return InterfaceStyle::font(TextStyle::Caption, QFont::DemiBold);
}

QFont trailingFont()
{
    return InterfaceStyle::font(TextStyle::Caption);
}

} // namespace

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    if (index.data(HeaderRole).toBool()) {
        painter->setFont(headerFont());
        // A header is no item one can choose, but it reads like enabled text, not disabled.
        QPalette active = option.palette;
        active.setCurrentColorGroup(QPalette::Active);
        painter->setPen(InterfaceStyle::secondary(active));
        // The text sits at the bottom of the row, 2 pixels above its edge, closer to the rows it
        // heads.
        painter->drawText(option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, -2),
                          Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }

    // The option is const, so the title and icon are changed in a copy that initStyleOption has
    // filled from the index.
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    const bool selected = row.state & QStyle::State_Selected;
    // On the selection colour every symbol takes the selected text's colour, as the title does.
    if (selected)
        row.icon =
            SymbolIcon::tinted(row.icon, option.palette.color(QPalette::Active, QPalette::HighlightedText));
    const QString trailing = index.data(TrailingTextRole).toString();
    // Measured in the font the text is painted with below; another font would reserve the wrong
    // width.
    const QFontMetrics trailingMetrics(trailingFont());
    const int trailingWidth =
        trailing.isEmpty() ? 0 : trailingMetrics.horizontalAdvance(trailing) + trailingGap;
    // The title gives way to the trailing text, never the other way round.
    const int titleRoom =
        row.rect.width() - row.decorationSize.width() - 3 * horizontalPadding - trailingWidth;
    // The style knows nothing of the trailing text, so the title is cut here. A row 200 wide with
    // a 16 wide icon and a trailing text of 30 leaves 200 - 16 - 24 - 36 = 124. In a very narrow
    // row the result can be negative and is raised to 0.
    row.text = row.fontMetrics.elidedText(row.text, Qt::ElideRight, std::max(0, titleRoom));
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);

    // Painted after the control, because the style's row background would otherwise cover it.
    if (!trailing.isEmpty()) {
        painter->setFont(trailingFont());
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : InterfaceStyle::secondary(option.palette));
        painter->drawText(option.rect.adjusted(0, 0, -horizontalPadding, 0),
                          Qt::AlignRight | Qt::AlignVCenter, trailing);
    }
    painter->restore();
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return QSize(natural.width(), index.data(HeaderRole).toBool() ? headerHeight : rowHeight);
}

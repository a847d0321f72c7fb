/*
 * Stacks a symbol, a title and a description in a column that equal stretches keep in the vertical
 * middle. The constructor builds it once; the setters then change only the texts, and
 * resizeEvent() recomputes the description's side margins from the current width.
 */
#include "ContentUnavailableView.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using InterfaceStyle::TextStyle;

constexpr int symbolToTitle = 12;
constexpr int titleToDescription = 4;
constexpr int descriptionWidth = 360;

} // namespace

ContentUnavailableView::ContentUnavailableView(const QString& title, const QString& symbol,
                                               const QString& description, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title, this)),
      m_description(new SecondaryLabel(description, InterfaceStyle::font(TextStyle::Body), this))
{
    auto* image = new QLabel(this);
    const QIcon icon = SymbolIcon::icon(symbol, InterfaceStyle::secondary(palette()));
    // An unknown symbol gives a null icon; its label is then hidden and takes no room in the
    // column, though the fixed spacing below it stays.
    if (!icon.isNull())
        image->setPixmap(icon.pixmap(QSize(symbolSide, symbolSide), devicePixelRatioF()));
    image->setVisible(!icon.isNull());
    image->setAlignment(Qt::AlignCenter);

    m_title->setFont(InterfaceStyle::font(TextStyle::Title2, QFont::Bold));
    // Titles may carry what the user typed, which must never be read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setVisible(!description.isEmpty());

    // The texts span the column's width, unaligned, so that the column gives each the height its
    // lines need at the width it really gets; the description is held narrower by its margins.
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addSpacing(symbolToTitle);
    column->addWidget(m_title);
    column->addSpacing(titleToDescription);
    column->addWidget(m_description);
    column->addStretch();
}

void ContentUnavailableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Splits the width beyond the description's own between both sides. With 800 pixels and layout
    // margins of 10 each, (780 - 360) / 2 gives 210 per side; in a view narrower than the
    // description the result would be negative, so it is held at 0 and the text wraps in what
    // there is.
    const int side = std::max(0, (contentsRect().width() - layout()->contentsMargins().left() -
                                  layout()->contentsMargins().right() - descriptionWidth) /
                                     2);
    // Both sides are set alike, so comparing the left one is enough; skipping equal values avoids
    // a needless new layout during a resize.
    if (m_description->contentsMargins().left() != side)
        m_description->setContentsMargins(side, 0, side, 0);
}

QString ContentUnavailableView::title() const
{
    return m_title->text();
}

void ContentUnavailableView::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString ContentUnavailableView::description() const
{
    return m_description->text();
}

void ContentUnavailableView::setDescription(const QString& description)
{
    m_description->setText(description);
    // An emptied description is hidden rather than left as a blank row, and shows again with its
    // next text.
    m_description->setVisible(!description.isEmpty());
}

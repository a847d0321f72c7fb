/*
 * Fills a push button that has no text of its own with a row of labels, and takes its size from
 * their layout. The labels let mouse events through, so the button's ordinary `clicked` signal
 * serves the whole row.
 */
#include "LinkRow.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int symbolSide = 16;
constexpr int spacing = 8;

// The pieces only show: every click lands on the row.
QLabel* passive(QLabel* label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* symbolLabel(const QString& symbol, const QColor& colour, int side)
{
    auto* label = new QLabel;
    label->setPixmap(SymbolIcon::icon(symbol, colour).pixmap(side, side));
    return passive(label);
}

} // namespace

LinkRow::LinkRow(const QString& title, const QString& symbol, const QString& detail, QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    // The button's text is empty, so assistive technology needs the title given separately.
    setAccessibleName(title);
    const QPalette& colours = palette();
    auto* row = new QHBoxLayout(this);
    row->setSpacing(spacing);
    row->addWidget(symbolLabel(symbol, InterfaceStyle::primary(colours), symbolSide));
    auto* titleLabel = passive(new QLabel(title));
    titleLabel->setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Body));
    row->addWidget(titleLabel);
    row->addStretch();
    if (!detail.isEmpty())
        row->addWidget(
            passive(new SecondaryLabel(detail, InterfaceStyle::font(InterfaceStyle::TextStyle::Body))));
    // The arrow is as tall as the caption text. `pixelSize()` is -1 for a font sized in points, so
    // this relies on the caption font being sized in pixels.
    const int arrowSide = InterfaceStyle::font(InterfaceStyle::TextStyle::Caption).pixelSize();
    row->addWidget(
        symbolLabel(QStringLiteral("arrow.up.right"), InterfaceStyle::tertiary(colours), arrowSide));
}

QSize LinkRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize LinkRow::minimumSizeHint() const
{
    // Keeps a surrounding layout from squeezing the row below what its labels need.
    return layout()->minimumSize();
}

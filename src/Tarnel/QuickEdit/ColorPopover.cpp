/*
 * Ties two choosers to the session's colour. Swatches and the embedded editor write to the
 * session, and its colorChanged signal comes back through showSessionColour(), which brings the
 * editor in line without causing another write. The session is held by reference and must outlive
 * the popover.
 */
#include "ColorPopover.h"

#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Editor/StandardColors.h"
#include "Tarnel/QuickEdit/ColorCircleButton.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/PopupPlacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int padding = 14;
constexpr int spacing = 12;
constexpr int swatchColumnWidth = 26;
constexpr int swatchSide = 24;
constexpr int swatchSpacing = 8;
constexpr qreal swatchRimOpacity = 0.25;

} // namespace

ColorPopover::ColorPopover(EditorSession& session, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_session(session)
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(swatchSpacing);
    grid->setVerticalSpacing(swatchSpacing);
    const QPen rim(InterfaceStyle::primary(palette(), swatchRimOpacity), 1);
    for (const RGBA& colour : StandardColors::all) {
        auto* swatch = new ColorCircleButton(colour, swatchColumnWidth, swatchSide, rim);
        // The colour is captured by value, as the loop's reference does not last until the click.
        connect(swatch, &QAbstractButton::clicked, this, [this, colour] {
            m_session.setColor(colour);
            close();
        });
        // Read before the swatch is appended, so it is the swatch's own index: with five columns,
        // index 7 goes to row 1, column 2.
        const int index = static_cast<int>(m_swatches.size());
        grid->addWidget(swatch, index / columns, index % columns);
        m_swatches.push_back(swatch);
    }
    layout->addLayout(grid);

    layout->addWidget(InterfaceStyle::captionLabel(QStringLiteral("Custom color"), Qt::AlignLeft, nullptr));
    m_customColor = new QColorDialog(this);
    // A QColorDialog is a window of its own by default, even with a parent; this flag turns it
    // into a plain child that the layout can hold. A native dialog could not be embedded, hence
    // DontUseNativeDialog below.
    m_customColor->setWindowFlags(Qt::Widget);
    m_customColor->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel |
                              QColorDialog::DontUseNativeDialog);
    layout->addWidget(m_customColor);
    // The editor gets the session's colour before its signal is connected, so opening the popover
    // chooses nothing.
    showSessionColour();
    connect(m_customColor, &QColorDialog::currentColorChanged, this,
            [this](const QColor& colour) { m_session.setColor(RGBA::fromColor(colour)); });
    connect(&session, &EditorSession::colorChanged, this, &ColorPopover::showSessionColour);
}

void ColorPopover::showFrom(const QWidget& button, const QWidget& bar)
{
    // The placement below needs the final size, which a popup not yet shown may not have.
    adjustSize();
    QRect anchor = PopupPlacement::globalRect(button);
    const QRect barRect = PopupPlacement::globalRect(bar);
    // The anchor takes its left and right from the button but its top and bottom from the bar, so
    // the popup lines up with the button and still clears the whole bar.
    anchor.setTop(barRect.top());
    anchor.setBottom(barRect.bottom());
    move(PopupPlacement::topLeft(anchor, size(), PopupPlacement::availableGeometry(button)));
    show();
}

void ColorPopover::showSessionColour()
{
    // Compared after the same conversion that the editor's choices go through. A colour the user
    // has just picked therefore comes back as equal, and the editor is left alone in the middle of
    // a drag.
    if (RGBA::fromColor(m_customColor->currentColor()) == m_session.color())
        return;
    const QSignalBlocker quiet(m_customColor);
    m_customColor->setCurrentColor(m_session.color().toColor());
}

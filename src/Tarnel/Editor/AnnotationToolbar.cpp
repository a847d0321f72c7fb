/*
 * Builds a scrolling column of tool rows, colour swatch, size slider and history buttons, and
 * keeps it in step with the stored tool, colour and width. A user's choice only emits a signal;
 * the stored values change when the host calls the matching setter. The constructor builds all the
 * controls first and then shows the defaults, because the setters use the controls without null
 * checks.
 */
#include "AnnotationToolbar.h"

#include "Tarnel/Editor/ToolRowButton.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int padding = 12;
constexpr int blockSpacing = 16;
constexpr int toolSpacing = 6;
constexpr int controlSpacing = 8;
constexpr QSize swatchSize(44, 22);
constexpr int swatchCheckerSide = 5;
constexpr qreal swatchCornerRadius = 4;

QLabel* caption(const QString& text)
{
    return InterfaceStyle::captionLabel(text, Qt::AlignLeft | Qt::AlignVCenter, nullptr);
}

QString sizeText(double width)
{
    // The cast drops the fraction, as setLineWidth() does for the slider, so a width of 4.7 reads
    // "Size: 4" beside a slider at 4.
    return QStringLiteral("Size: %1").arg(static_cast<int>(width));
}

// The colour over a checkerboard, so that a translucent colour reads as one.
QIcon swatchIcon(const QColor& colour, qreal scale)
{
    // The pixmap is sized in device pixels but painted in logical ones: at scale 2 it holds 88 by
    // 44 pixels, and the code below still draws in 44 by 22.
    QPixmap pixmap(swatchSize * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-unit inset centres the one-unit outline within the edge: the path runs from 0.5 to
    // 43.5, so the stroke covers 0 to 44.
    shape.addRoundedRect(QRectF(QPointF(), QSizeF(swatchSize)).adjusted(0.5, 0.5, -0.5, -0.5),
                         swatchCornerRadius, swatchCornerRadius);
    painter.setClipPath(shape);
    painter.fillRect(QRect(QPoint(), swatchSize), Qt::white);
    for (int y = 0; y < swatchSize.height(); y += swatchCheckerSide) {
        // Odd rows start one square further in: y = 0 starts at x = 0, y = 5 at x = 5, y = 10 at x
        // = 0 again. Squares that reach past the swatch are cut off by the clip.
        for (int x = (y / swatchCheckerSide % 2) * swatchCheckerSide; x < swatchSize.width();
             x += 2 * swatchCheckerSide)
            painter.fillRect(QRect(x, y, swatchCheckerSide, swatchCheckerSide), Qt::lightGray);
    }
    painter.fillRect(QRect(QPoint(), swatchSize), colour);
    // With the clip still on, the outer half of the outline would be cut away.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.drawPath(shape);
    return QIcon(pixmap);
}

} // namespace

AnnotationToolbar::AnnotationToolbar(const std::vector<AnnotationTool>& drawTools,
                                     const std::vector<AnnotationTool>& moreTools, QWidget* parent)
    : SteadyScrollArea(parent)
{
    CanvasFocus::neverTake(*this);

    // The widgets are made without a parent; adding them to a layout that is set on a widget gives
    // them one, and with it an owner.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(blockSpacing);
    layout->addWidget(makeToolSection(QStringLiteral("Draw"), drawTools));
    layout->addWidget(InterfaceStyle::horizontalDivider());
    // The second group has no title: the divider sets it apart.
    layout->addWidget(makeToolSection(QString(), moreTools));
    layout->addWidget(InterfaceStyle::horizontalDivider());
    layout->addWidget(makeColorBlock());
    layout->addWidget(makeSizeBlock());
    layout->addWidget(InterfaceStyle::horizontalDivider());
    layout->addWidget(makeHistoryRow());
    layout->addStretch();
    setWidget(content);

    // These calls show the member defaults, Arrow and width 4, and must come after the sections
    // are built.
    setSelectedTool(m_selectedTool);
    showColorOnSwatch();
    setLineWidth(m_lineWidth);
}

QWidget* AnnotationToolbar::makeToolSection(const QString& title, const std::vector<AnnotationTool>& tools)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(toolSpacing);
    if (!title.isEmpty())
        layout->addWidget(caption(title));
    for (const AnnotationTool tool : tools) {
        auto* row = new ToolRowButton(tool);
        // The click only reports the tool; setSelectedTool() is what marks the row.
        connect(row, &QAbstractButton::clicked, this, [this, tool] { Q_EMIT toolChosen(tool); });
        layout->addWidget(row);
        // Both groups share this list, so choosing a tool in one group clears the mark in the
        // other.
        m_toolRows.push_back(row);
    }
    return section;
}

QWidget* AnnotationToolbar::makeColorBlock()
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(controlSpacing);
    layout->addWidget(caption(QStringLiteral("Color")));
    m_swatch = new QToolButton;
    m_swatch->setObjectName(QStringLiteral("colorSwatch"));
    m_swatch->setAutoRaise(true);
    m_swatch->setIconSize(swatchSize);
    m_swatch->setAccessibleName(QStringLiteral("Color"));
    connect(m_swatch, &QToolButton::clicked, this, &AnnotationToolbar::openColorDialog);
    layout->addWidget(m_swatch, 0, Qt::AlignLeft);
    return block;
}

QWidget* AnnotationToolbar::makeSizeBlock()
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(controlSpacing);
    m_sizeLabel = caption(QString());
    layout->addWidget(m_sizeLabel);
    m_sizeSlider = new QSlider(Qt::Horizontal);
    // Setting the range lifts a new slider from 0 to 1, which emits valueChanged; the connection
    // is made further down, so this is not reported as a choice.
    m_sizeSlider->setRange(minimumLineWidth, maximumLineWidth);
    m_sizeSlider->setSingleStep(1);
    // The default page step of 10 would jump across half the range; here a page step moves one
    // size.
    m_sizeSlider->setPageStep(1);
    m_sizeSlider->setTracking(true);
    CanvasFocus::leaveOnClick(*m_sizeSlider);
    connect(m_sizeSlider, &QSlider::valueChanged, this, [this](int value) { Q_EMIT lineWidthChosen(value); });
    layout->addWidget(m_sizeSlider);
    return block;
}

QWidget* AnnotationToolbar::makeHistoryRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The last argument is one of this class's own signals, so a click is forwarded straight to
    // the host with no slot between.
    const auto historyButton = [&](const QString& symbol, const QString& name,
                                   void (AnnotationToolbar::*signal)()) {
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setIcon(SymbolIcon::icon(symbol));
        button->setAccessibleName(name);
        // Both buttons stay disabled until the host reports through setCanUndo() or setCanRedo()
        // that there is something to step to.
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, signal);
        layout->addWidget(button);
        return button;
    };
    m_undoButton = historyButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"),
                                 &AnnotationToolbar::undoRequested);
    m_redoButton = historyButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo"),
                                 &AnnotationToolbar::redoRequested);
    layout->addStretch();
    return row;
}

void AnnotationToolbar::setSelectedTool(AnnotationTool tool)
{
    m_selectedTool = tool;
    // A tool that is in neither group leaves every row unmarked.
    for (ToolRowButton* row : m_toolRows)
        row->setSelected(row->tool() == tool);
}

void AnnotationToolbar::setSelectedColor(const RGBA& color)
{
    m_selectedColor = color;
    showColorOnSwatch();
    // The comparison is made in RGBA, the form in which the choice was emitted. When the host
    // hands back the colour the user is just dragging to, the dialog already matches and is left
    // alone.
    if (m_colorDialog && RGBA::fromColor(m_colorDialog->currentColor()) != color) {
        const QSignalBlocker quiet(m_colorDialog);
        m_colorDialog->setCurrentColor(color.toColor());
    }
}

void AnnotationToolbar::setLineWidth(double width)
{
    m_lineWidth = width;
    m_sizeLabel->setText(sizeText(width));
    const QSignalBlocker quiet(m_sizeSlider);
    // The slider clamps to its range while the label and the stored width do not: a width of 30
    // shows "Size: 30" with the slider at 20.
    m_sizeSlider->setValue(static_cast<int>(width));
}

void AnnotationToolbar::setCanUndo(bool canUndo)
{
    m_undoButton->setEnabled(canUndo);
}

void AnnotationToolbar::setCanRedo(bool canRedo)
{
    m_redoButton->setEnabled(canRedo);
}

void AnnotationToolbar::openColorDialog()
{
    // The dialog is kept after closing and reused. setSelectedColor() updates it even while
    // hidden, so it needs the colour only when it is made.
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(m_selectedColor.toColor(), this);
        m_colorDialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
        m_colorDialog->setModal(false);
        connect(m_colorDialog, &QColorDialog::currentColorChanged, this,
                [this](const QColor& colour) { Q_EMIT colorChosen(RGBA::fromColor(colour)); });
    }
    m_colorDialog->show();
    // If the dialog is already open, show() changes nothing, so these calls bring it in front of
    // other windows.
    m_colorDialog->raise();
    m_colorDialog->activateWindow();
}

void AnnotationToolbar::showColorOnSwatch()
{
    m_swatch->setIcon(swatchIcon(m_selectedColor.toColor(), devicePixelRatioF()));
}

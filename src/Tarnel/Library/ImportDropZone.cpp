/*
 * Takes drags of files or image data and passes a drop to the image loader, whose images go to the
 * application state. Drag events all end in setTargeted(), which switches the prompt and symbol at
 * once and starts the fade. The fade's current value is the only input to the box's colours
 * besides the palette, and each of its steps asks for a repaint.
 */
#include "ImportDropZone.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"
#include "Tarnel/Storage/ImageImporter.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

using InterfaceStyle::TextStyle;

constexpr int zoneHeight = 250;
constexpr int spacing = 14;
constexpr int symbolSide = 44;
constexpr qreal cornerRadius = 14;
constexpr qreal borderWidth = 2;
constexpr int highlightMilliseconds = 150;

// Looks only at the kind of data, not at what the URLs point to: a dragged text file also lights
// up the zone, and what can be read is settled by the loader.
bool isAcceptable(const QMimeData* data)
{
    return data && (data->hasUrls() || data->hasImage());
}

// Moves each channel in a straight line, alpha included: alphas of 0.04 and 0.10 give 0.07 at a
// progress of 0.5.
QColor mixed(const QColor& from, const QColor& to, qreal progress)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * progress,
                            from.greenF() + (to.greenF() - from.greenF()) * progress,
                            from.blueF() + (to.blueF() - from.blueF()) * progress,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * progress);
}

} // namespace

ImportDropZone::ImportDropZone(QWidget* parent)
    : QWidget(parent), m_symbol(new QLabel(this)),
      m_prompt(new QLabel(QStringLiteral("Drop images here"), this)),
      m_choose(new QPushButton(QStringLiteral("Choose File…"), this)),
      m_highlight(new QVariantAnimation(this))
{
    setAcceptDrops(true);
    setFixedHeight(zoneHeight);
    m_highlight->setDuration(highlightMilliseconds);
    m_highlight->setEasingCurve(QEasingCurve::OutCubic);
    m_highlight->setStartValue(0.0);
    m_highlight->setEndValue(1.0);
    connect(m_highlight, &QVariantAnimation::valueChanged, this, [this] { update(); });

    m_symbol->setAlignment(Qt::AlignCenter);
    m_prompt->setFont(InterfaceStyle::font(TextStyle::Headline));
    m_prompt->setAlignment(Qt::AlignCenter);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return would then press
    // this one.
    m_choose->setAutoDefault(false);
    m_choose->setMinimumHeight(32);
    auto* hint = new SecondaryLabel(QStringLiteral("You can also paste an image with Ctrl+V."),
                                    InterfaceStyle::font(TextStyle::Caption), this);
    hint->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(spacing);
    column->addStretch();
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_prompt, 0, Qt::AlignHCenter);
    column->addWidget(m_choose, 0, Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch();
    // The symbol needs its first picture from here, because setTargeted(false) on a new zone
    // returns early.
    updateSymbol();
}

void ImportDropZone::paintEvent(QPaintEvent*)
{
    // 0 at rest, 1 once fully targeted, and in between while the fade runs.
    const qreal progress = m_highlight->currentValue().toReal();
    const QPalette& colours = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke lies half on each side of its path. Moved in by 1, the 2 wide border stays inside
    // the widget, and the path's radius of 13 gives its outer edge the intended 14.
    const QRectF box =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius - borderWidth / 2, cornerRadius - borderWidth / 2);
    painter.fillPath(
        shape, mixed(InterfaceStyle::primary(colours, 0.04), InterfaceStyle::accent(colours, 0.1), progress));
    QPen border(mixed(InterfaceStyle::primary(colours, 0.25), InterfaceStyle::accent(colours), progress),
                borderWidth);
    // The pattern counts in line widths: 8 pixels drawn, 6 left out.
    border.setDashPattern({8 / borderWidth, 6 / borderWidth});
    painter.strokePath(shape, border);
}

void ImportDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here brings no drop to the zone, so the highlight stays off for
    // it.
    if (!isAcceptable(event->mimeData()))
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void ImportDropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    setTargeted(false);
}

void ImportDropZone::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight has to be taken back here.
    setTargeted(false);
    if (!isAcceptable(event->mimeData()))
        return;
    // The drop's data lives only as long as this event: load() reads it before it returns.
    ImageImporter::load(*event->mimeData(),
                        [](const std::vector<QImage>& images) { AppState::shared().importImages(images); });
    event->acceptProposedAction();
}

void ImportDropZone::setTargeted(bool targeted)
{
    // Repeated calls neither restart the fade nor emit the signal.
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_prompt->setText(targeted ? QStringLiteral("Release to add") : QStringLiteral("Drop images here"));
    updateSymbol();
    // A running fade turns round where it stands: a drag that leaves after 50 of the 150 ms fades
    // back in 50 ms. A stopped one has to be started, and then runs from the end that fits its
    // direction.
    m_highlight->setDirection(targeted ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (m_highlight->state() != QAbstractAnimation::Running)
        m_highlight->start();
    // Emitted last, so a listener already finds the new state, prompt and symbol.
    Q_EMIT targetedChanged();
}

void ImportDropZone::updateSymbol()
{
    // The colour is baked into the picture, so it has to be made again whenever the targeted state
    // changes.
    const QColor colour =
        m_targeted ? InterfaceStyle::accent(palette()) : InterfaceStyle::secondary(palette());
    m_symbol->setPixmap(SymbolIcon::icon(QStringLiteral("photo.badge.plus"), colour)
                            .pixmap(QSize(symbolSide, symbolSide), devicePixelRatioF()));
}

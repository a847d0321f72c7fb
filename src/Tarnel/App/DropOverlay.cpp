/*
 * Paints a translucent panel with a centred label over the whole of its host widget. The host's
 * resize events, watched through an event filter, keep the panel as large as the host. Each paint
 * works out the frame and the label's place from the current size, so a resize leaves nothing else
 * to update. Showing, hiding and raising the panel are left to its owner.
 */
#include "DropOverlay.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int inset = 8;
constexpr qreal cornerRadius = 16;
constexpr qreal borderWidth = 3;

} // namespace

DropOverlay::DropOverlay(QWidget& host)
    : QWidget(&host), m_label{SymbolIcon::icon(QStringLiteral("photo.badge.plus")),
                              QStringLiteral("Drop to import"),
                              InterfaceStyle::font(InterfaceStyle::TextStyle::Title2, QFont::DemiBold),
                              QMargins(20, 12, 20, 12)}
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A child that was never hidden explicitly would appear together with its host.
    hide();
    setGeometry(host.rect());
    host.installEventFilter(this);
}

bool DropOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base class lets the event through, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void DropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, InterfaceStyle::accent(palette(), 0.08));

    // The stroke lies inside the shape: its centre line runs half its width further in.
    const qreal half = borderWidth / 2;
    // The pattern set below gives dashes of 10 px with gaps of 7 px.
    QPen dashes(InterfaceStyle::accent(palette()), borderWidth, Qt::CustomDashLine, Qt::FlatCap,
                Qt::MiterJoin);
    // Qt measures dashes in pen widths.
    dashes.setDashPattern({10 / borderWidth, 7 / borderWidth});
    dashes.setMiterLimit(10);
    painter.setPen(dashes);
    // With the 3 px pen, half is 1.5: the line's centre runs 9.5 px inside the widget with a
    // radius of 14.5, and its outer edge meets the fill's edge at 8 px.
    painter.drawRoundedRect(frame.adjusted(half, half, -half, -half), cornerRadius - half,
                            cornerRadius - half);

    const QSize labelSize = m_label.sizeHint();
    m_label.paint(painter,
                  QRect(rect().center() - QPoint(labelSize.width() / 2, labelSize.height() / 2), labelSize),
                  palette());
}

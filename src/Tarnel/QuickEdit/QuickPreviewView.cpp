/*
 * Lays out and paints a rounded, translucent card around a capture's thumbnail, and hands clicks
 * to callbacks kept in `m_actions`. The constructor builds the whole card once; afterwards only
 * the hover and drag state changes. Enter events, leave events and the thumbnail's drag reports
 * all end in `setHovering`, which stores the state, shows or hides the close button and then tells
 * the owner. While `m_dragging` is set, leave events are ignored, and the end of the drag settles
 * the state from the real pointer position.
 */
#include "QuickPreviewView.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/QuickEdit/PreviewThumbnail.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 300;
constexpr int padding = 12;
constexpr int stackSpacing = 10;
constexpr int buttonSpacing = 8;
constexpr int largeControlHeight = 28;
constexpr QSize buttonIconSize(16, 16);
constexpr qreal cornerRadius = 14;
constexpr qreal strokeOpacity = 0.08;
constexpr int closeSide = 18;
constexpr int closeInset = 4;

// A white cross on a black disc at 60 % opacity, whatever the desktop's colours.
QIcon closeIcon()
{
    // Drawn at twice the size and marked as such: the pixmap has 36 by 36 pixels but paints in 18
    // by 18 logical units, so the cross stays sharp on dense screens and the coordinates below
    // need no scaling.
    constexpr qreal scale = 2;
    QPixmap pixmap(QSize(closeSide, closeSide) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 153));
    painter.drawEllipse(QRectF(0, 0, closeSide, closeSide));
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    // With a side of 18, `near` is 6.12 and `far` is 11.88, which leaves the same gap on all four
    // sides and centres the cross.
    const qreal near = closeSide * 0.34;
    const qreal far = closeSide - near;
    painter.drawLine(QPointF(near, near), QPointF(far, far));
    painter.drawLine(QPointF(far, near), QPointF(near, far));
    return QIcon(pixmap);
}

QToolButton* iconButton(const QString& symbol, const QString& help, const std::function<void()>& action,
                        QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setIconSize(buttonIconSize);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setFixedSize(largeControlHeight + 4, largeControlHeight);
    // With `parent` as the context object, the connection also ends when the parent goes.
    QObject::connect(button, &QToolButton::clicked, parent, action);
    return button;
}

// The prominent button takes the selection colours, as a default action does.
QPushButton* editButton(const std::function<void()>& action, QWidget* parent)
{
    auto* button = new QPushButton(SymbolIcon::icon(QStringLiteral("pencil.and.outline")),
                                   QStringLiteral("Edit"), parent);
    button->setIconSize(buttonIconSize);
    button->setMinimumHeight(largeControlHeight);
    // A changed copy of the button's own palette, so the colours reach this button and not its
    // neighbours.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, InterfaceStyle::accent(palette));
    palette.setColor(QPalette::ButtonText, InterfaceStyle::onAccent(palette));
    button->setPalette(palette);
    QObject::connect(button, &QPushButton::clicked, parent, action);
    return button;
}

} // namespace

QuickPreviewView::QuickPreviewView(const QImage& image, const QString& filePath, const QString& caption,
                                   Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)),
      m_thumbnail(new PreviewThumbnail(image, filePath, this)), m_closeButton(new QToolButton(this))
{
    // Leaves the corners outside the rounded shape see-through when the card is a window of its
    // own.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(cardWidth);
    // Read from `m_actions`, because the `actions` parameter has already been moved from.
    m_thumbnail->onDoubleClick = m_actions.onEdit;
    m_thumbnail->onDragging = [this](bool dragging) { setDragging(dragging); };

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(stackSpacing);
    stack->addWidget(m_thumbnail, 0, Qt::AlignHCenter);
    stack->addWidget(makeButtonRow());
    stack->addWidget(InterfaceStyle::captionLabel(caption, Qt::AlignHCenter, this));

    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setIcon(closeIcon());
    m_closeButton->setIconSize(QSize(closeSide, closeSide));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAccessibleName(m_closeButton->toolTip());
    // Placed by hand, outside the layout: it covers 4 to 22 pixels from the top and left edges,
    // reaching past the 12-pixel padding, so it can lie over the content.
    m_closeButton->setGeometry(closeInset, closeInset, closeSide, closeSide);
    m_closeButton->hide();
    connect(m_closeButton, &QToolButton::clicked, this, [this] { m_actions.onClose(); });
    // Takes the height from the finished layout while the width stays at 300, so the card has its
    // real size before it is first shown.
    adjustSize();
}

// The Edit button has the only stretch and takes what the two fixed buttons leave: 300 less 24 of
// padding, two widths of 32 and two gaps of 8 gives it 196 pixels. `m_actions` must be filled
// before this runs, since the buttons copy their callbacks from it.
QWidget* QuickPreviewView::makeButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(buttonSpacing);
    layout->addWidget(editButton(m_actions.onEdit, row), 1);
    layout->addWidget(
        iconButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy to clipboard"), m_actions.onCopy, row));
    layout->addWidget(iconButton(QStringLiteral("photo.on.rectangle"), QStringLiteral("Show in Quillory"),
                                 m_actions.onOpenInLibrary, row));
    return row;
}

QPainterPath QuickPreviewView::outline() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return shape;
}

void QuickPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath shape;
    // Half a pixel inside `outline()` on each side, so that a one-pixel stroke centred on the path
    // falls within the widget instead of being cut in half at its edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    InterfaceStyle::paintMaterial(painter, shape, palette(), strokeOpacity);
}

void QuickPreviewView::enterEvent(QEnterEvent*)
{
    setHovering(true);
}

void QuickPreviewView::leaveEvent(QEvent*)
{
    // A drag carries the pointer off the card; hiding the close button then would report the end
    // of a hover that still counts.
    if (!m_dragging)
        setHovering(false);
}

// The pointer may have left during the drag without a leave event to follow.
void QuickPreviewView::setDragging(bool dragging)
{
    m_dragging = dragging;
    // A starting drag counts as hovering at once. An ending one asks where the pointer is now: at
    // x = 320 in card coordinates it is outside the 300-pixel width, so hovering turns false.
    setHovering(dragging || rect().contains(mapFromGlobal(QCursor::pos())));
}

void QuickPreviewView::setHovering(bool hovering)
{
    // Stored before the callback, so `hovering()` agrees with what the owner is told. Nothing
    // filters repeats: a drag that starts on a hovered card reports true a second time.
    m_hovering = hovering;
    m_closeButton->setVisible(hovering);
    // The button row and caption were created after the close button and so stack above it until
    // it is raised.
    if (hovering)
        m_closeButton->raise();
    // `onHover` may be left empty. The close button's handler makes no such test, and calling an
    // empty `std::function` throws, so `onClose` must be set.
    if (m_actions.onHover)
        m_actions.onHover(hovering);
}

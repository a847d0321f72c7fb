/*
 * Draws the preview circle in a widget of fixed size. The setters store the tool, colour and size
 * and ask for a repaint; circleRect() derives the circle from them, for painting and for
 * circleGeometry() alike. One animation drives the opacity in both directions, and m_shown holds
 * the state it is heading for.
 */
#include "BrushSizeDot.h"

#include "Tarnel/QuickEdit/BrushSizeSlider.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int fadeMilliseconds = 150;
constexpr double highlightOpacity = 0.4;
constexpr double rimWidth = 1.5;
constexpr double rimOpacity = 0.9;
constexpr double shadowOpacity = 0.3;
constexpr double shadowRadius = 3;
// Room around the largest circle for its shadow.
constexpr int shadowRoom = 8;
// 120 + 2 * 8 = 136, so even the largest circle keeps 8 points free on every side.
constexpr int side = static_cast<int>(BrushSizeDot::maximumDiameter) + 2 * shadowRoom;

} // namespace

double BrushSizeDot::diameter(AnnotationTool tool, double value)
{
    // A drawn width of 2 gives 4, one of 150 gives 120.
    return std::min(maximumDiameter, std::max(minimumDiameter, displayWidth(tool, value)));
}

bool BrushSizeDot::showsMaterial(AnnotationTool tool)
{
    return tool == AnnotationTool::Blur || tool == AnnotationTool::Pixel || tool == AnnotationTool::Blend;
}

QColor BrushSizeDot::colourFill(AnnotationTool tool, const RGBA& colour)
{
    QColor fill = colour.toColor();
    // Multiplied with the colour's own alpha: a colour at 0.5 is filled at 0.2.
    if (tool == AnnotationTool::Highlight)
        fill.setAlphaF(fill.alphaF() * highlightOpacity);
    return fill;
}

BrushSizeDot::BrushSizeDot(QWidget* parent)
    : QWidget(parent), m_shadow(QColor::fromRgbF(0, 0, 0, shadowOpacity), shadowRadius, QPointF())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
    m_fade.setDuration(fadeMilliseconds);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    // The widget has to stay visible until a fade-out has ended, so hiding waits for this signal.
    // After a fade-in the same call changes nothing.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] { setVisible(m_shown); });
    hide();
}

void BrushSizeDot::setTool(AnnotationTool tool)
{
    m_tool = tool;
    update();
}

void BrushSizeDot::setColor(const RGBA& color)
{
    m_color = color;
    update();
}

void BrushSizeDot::setValue(double value)
{
    m_value = value;
    update();
}

void BrushSizeDot::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Shown before the fade starts, as a hidden widget would not paint it.
    if (shown)
        show();
    m_fade.stop();
    // Starting from the current opacity lets a fade reversed halfway, say at 0.6, turn back from
    // there without a jump.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(shown ? 1.0 : 0.0);
    m_fade.start();
}

// The widget's place does not depend on the size: its left edge lies shadowRoom before the circle's
// and its middle on the knob, and circleRect() grows the circle rightwards from there. A size that
// arrives after the knob moved then draws the circle in the right place without placing it again.
void BrushSizeDot::placeBeside(const BrushSizeSlider& slider)
{
    const QWidget* host = parentWidget();
    const QPointF knob = host->mapFromGlobal(slider.mapToGlobal(slider.knobCentre()));
    const double sliderLeft = host->mapFromGlobal(slider.mapToGlobal(QPoint())).x();
    // With the slider's left edge at 20 and the knob at height 200, the widget goes to (56, 132):
    // the circle then starts at 56 + 8 = 64, which is 44 from the slider, and its middle is at 132
    // + 68 = 200.
    move(QPointF(sliderLeft + distanceFromSlider - shadowRoom, knob.y() - side / 2.0).toPoint());
}

QRectF BrushSizeDot::circleGeometry() const
{
    return circleRect().translated(pos());
}

QRectF BrushSizeDot::circleRect() const
{
    const double d = diameter(m_tool, m_value);
    // A diameter of 40 gives the rectangle (8, 48, 40, 40): the left edge is fixed and the middle
    // stays at 68.
    return {double(shadowRoom), (side - d) / 2, d, d};
}

void BrushSizeDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    QPainterPath circle;
    circle.addEllipse(circleRect());
    m_shadow.paint(painter, circle);
    painter.fillPath(circle, showsMaterial(m_tool) ? InterfaceStyle::materialColor(
                                                         palette(), InterfaceStyle::Material::UltraThin)
                                                   : colourFill(m_tool, m_color));
    // The pen is centred on the outline, so 0.75 points of the rim lie outside the circle, within
    // the room left for the shadow.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, rimOpacity), rimWidth));
    painter.drawPath(circle);
}

/*
 * Paints a ring of fading spokes and keeps the widgets that show it repainting. Painting registers
 * a widget and starts the shared timer; each tick asks the registered widgets for another paint.
 * The timer halts once the list is empty.
 */
#include "BusySpinner.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr int spokes = 8;
constexpr int stepMs = 100;
constexpr qreal innerRadius = 3;
constexpr qreal outerRadius = 7;
constexpr qreal spokeWidth = 1.6;

} // namespace

BusySpinner& BusySpinner::shared()
{
    static BusySpinner spinner;
    return spinner;
}

BusySpinner::BusySpinner()
{
    m_timer.setInterval(stepMs);
    connect(&m_timer, &QTimer::timeout, this, &BusySpinner::turn);
    m_clock.start();
}

// The brightest spoke moves one place per step; the others fade behind it.
void BusySpinner::paint(QPainter& painter, QPointF centre, QWidget& widget)
{
    if (std::find(m_widgets.begin(), m_widgets.end(), &widget) == m_widgets.end())
        m_widgets.emplace_back(&widget);
    if (!m_timer.isActive())
        m_timer.start();

    // The phase comes from the clock, not from counted ticks, so late ticks do not slow the turn
    // and all spinners agree: 1250 ms is step 12, which is spoke 4.
    const int lead = int(m_clock.elapsed() / stepMs) % spokes;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // Adding `spokes` keeps the remainder from going negative: lead 1 and spoke 6 give 3
        // places behind, an opacity of about 0.64.
        const int behind = (lead - spoke + spokes) % spokes;
        const qreal opacity = 1.0 - 0.85 * behind / (spokes - 1);
        painter.setPen(QPen(InterfaceStyle::primary(widget.palette(), 0.6 * opacity), spokeWidth,
                            Qt::SolidLine, Qt::RoundCap));
        const qreal angle = 2 * M_PI * spoke / spokes;
        // Spoke 0 points up and the others follow clockwise, because y grows downwards.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * innerRadius, direction * outerRadius);
    }
    painter.restore();
}

void BusySpinner::stop(QWidget& widget)
{
    std::erase_if(m_widgets, [&](const QPointer<QWidget>& shown) { return !shown || shown == &widget; });
    if (m_widgets.empty())
        m_timer.stop();
}

void BusySpinner::turn()
{
    // A widget hidden without a call to stop() is dropped here; its next paint registers it again.
    std::erase_if(m_widgets, [](const QPointer<QWidget>& shown) { return !shown || !shown->isVisible(); });
    if (m_widgets.empty()) {
        m_timer.stop();
        return;
    }
    for (const QPointer<QWidget>& shown : m_widgets)
        shown->update();
}

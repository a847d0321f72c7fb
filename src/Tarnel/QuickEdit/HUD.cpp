/*
 * Shows one short message at a time as the current one. show() orders out the panel still in
 * `current`, then builds, places and fades in a new one, whose own timer later starts the
 * fade-out. From then on the panel is no longer current and finishes by itself, so panel() gives
 * null while it fades.
 */
#include "HUD.h"

#include "Tarnel/QuickEdit/FloatingPanel.h"
#include "Tarnel/QuickEdit/HUDView.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"

#include <QPointer>
#include <QTimer>
#include <QtMath>

namespace {

constexpr int fadeInDuration = 150;
constexpr int visibleDuration = 1400;
constexpr int fadeOutDuration = 250;
constexpr int bottomDistance = 90;

QPointer<QuickPreviewPanel> current;

QuickPreviewPanel* makePanel(const QString& text, const QString& symbol)
{
    auto* panel = new QuickPreviewPanel;
    panel->setObjectName(QStringLiteral("hud"));
    // Clicks and the pointer pass through to whatever lies below.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set before the panel is shown, since changing a window flag hides a visible widget.
    panel->setWindowFlag(Qt::WindowTransparentForInput);
    auto* view = new HUDView(text, symbol);
    panel->setContent(view, view->outline());
    return panel;
}

// The hide timer belongs to its panel: ordering the panel out at once cancels it.
void scheduleHide(QuickPreviewPanel& panel)
{
    auto* timer = new QTimer(&panel);
    timer->setObjectName(QStringLiteral("hideTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &panel, [&panel] {
        FloatingPanel::fadeOut(panel, fadeOutDuration);
        // A newer panel may have taken the place by now and must stay current.
        if (current == &panel)
            current = nullptr;
    });
    // Counted from the start of the fade-in: 150 ms to appear, 1250 ms at full opacity, then 250
    // ms to fade, 1650 ms in all.
    timer->start(visibleDuration);
}

} // namespace

namespace HUD {

void show(const QString& text, const QString& symbol, QScreen* screen)
{
    if (current)
        FloatingPanel::orderOut(*current);
    QuickPreviewPanel* panel = makePanel(text, symbol);
    const QRect frame = FloatingPanel::visibleFrame(screen);
    const QSize size = panel->content()->size();
    // For content of 200 by 60 in a frame of 1920 by 1040 at the origin, the point is (860, 890),
    // which leaves 90 below the content.
    const QPoint origin =
        panel->positionFor(QPoint(qRound(frame.x() + frame.width() * 0.5 - size.width() * 0.5),
                                  frame.y() + frame.height() - bottomDistance - size.height()));
    panel->move(origin);
    // The panel already lies at its target, so it fades in without moving.
    FloatingPanel::fadeIn(*panel, fadeInDuration, QEasingCurve::Linear, origin);
    current = panel;
    scheduleHide(*panel);
}

QuickPreviewPanel* panel()
{
    return current;
}

} // namespace HUD

/*
 * Fades panels by animations that are children of the panel, so they can be found there and go
 * with it. A fade-out ends in orderOut(), which hides the panel and either deletes it later or,
 * while it is held, leaves that to the last ReleaseHold. Both sides meet in the table of holds,
 * keyed by the panel's address.
 */
#include "FloatingPanel.h"

#include "Tarnel/Shared/Screens.h"

#include <QHash>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

namespace {

// The panels held now, with whether each was ordered out meanwhile. GUI thread only.
struct Hold
{
    // Holds may be nested; the entry exists as long as this is above 0.
    int count = 0;
    bool orderedOut = false;
};
QHash<const QWidget*, Hold>& holds()
{
    static QHash<const QWidget*, Hold> held;
    return held;
}

QPropertyAnimation* animation(QWidget& panel, const char* property, int duration)
{
    // No start value is set, so the animation begins at the property's value at the time it
    // starts.
    auto* animation = new QPropertyAnimation(&panel, property, &panel);
    animation->setDuration(duration);
    return animation;
}

} // namespace

namespace FloatingPanel {

QRect visibleFrame(QScreen* screen)
{
    if (!screen)
        screen = Screens::underMouse();
    return screen ? Screens::availableGeometry(*screen) : QRect();
}

void fadeIn(QWidget& panel, int duration, const QEasingCurve& easing, QPoint target)
{
    // Transparent before it is shown, or the panel would flash up at full opacity.
    panel.setWindowOpacity(0);
    panel.show();
    auto* group = new QParallelAnimationGroup(&panel);
    QPropertyAnimation* opacity = animation(panel, "windowOpacity", duration);
    opacity->setEndValue(1.0);
    opacity->setEasingCurve(easing);
    group->addAnimation(opacity);
    if (target != panel.pos()) {
        QPropertyAnimation* position = animation(panel, "pos", duration);
        position->setEndValue(target);
        position->setEasingCurve(easing);
        group->addAnimation(position);
    }
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void fadeOut(QWidget& panel, int duration)
{
    // A fade-in still running would fight the fade-out.
    for (QAbstractAnimation* running : panel.findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly))
        running->stop();
    QPropertyAnimation* opacity = animation(panel, "windowOpacity", duration);
    opacity->setEndValue(0.0);
    QObject::connect(opacity, &QAbstractAnimation::finished, &panel, [&panel] { orderOut(panel); });
    opacity->start(QAbstractAnimation::DeleteWhenStopped);
}

void orderOut(QWidget& panel)
{
    panel.hide();
    const auto held = holds().find(&panel);
    if (held != holds().end())
        held->orderedOut = true;
    else
        panel.deleteLater();
}

ReleaseHold::ReleaseHold(QWidget& panel) : m_key(&panel), m_panel(&panel)
{
    ++holds()[m_key].count;
}

// The entry goes with the last hold even when the panel went some other way meanwhile.
ReleaseHold::~ReleaseHold()
{
    // Looked up by the plain address, which is used as a key and not dereferenced; m_panel is null
    // once the panel is gone.
    const auto held = holds().find(m_key);
    if (--held->count > 0)
        return;
    // Copied first, as erasing the entry invalidates the iterator.
    const bool orderedOut = held->orderedOut;
    holds().erase(held);
    // With two holds and orderOut() called in between, the first to end takes the count to 1 and
    // returns; the second takes it to 0 and releases the panel.
    if (orderedOut && m_panel)
        m_panel->deleteLater();
}

} // namespace FloatingPanel

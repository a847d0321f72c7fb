#include "FloatingPanel.h"

#include "Tarnel/Shared/Screens.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

namespace {

QPropertyAnimation* animation(QWidget& panel, const char* property, int duration)
{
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
    return screen ? screen->availableGeometry() : QRect();
}

void fadeIn(QWidget& panel, int duration, const QEasingCurve& easing, QPoint target)
{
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
    panel.deleteLater();
}

} // namespace FloatingPanel

#pragma once

// Where a click moves the keyboard focus. Qt gives it to the first enabled widget, from the one
// clicked up to its window, whose policy takes the focus on a click; with none, the focus stays.
// Controls beside the canvas (buttons, sliders) must leave it there and still be reached by Tab.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <string>

inline QWidget* clickFocusTaker(QWidget* clicked)
{
    for (QWidget* widget = clicked; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus))
            return widget;
    }
    return nullptr;
}

// The buttons and sliders under root that a click would give the focus to (or to a parent of
// theirs), or that Tab does not reach, named by their accessible name, text or class; empty when
// there are none.
inline std::string controlsThatTakeTheFocusOnAClick(const QWidget& root)
{
    QStringList found;
    for (QWidget* control : root.findChildren<QWidget*>()) {
        const bool isControl =
            qobject_cast<QAbstractButton*>(control) ||
            (qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QScrollBar*>(control));
        if (!isControl || (!clickFocusTaker(control) && (control->focusPolicy() & Qt::TabFocus)))
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const QString name = !control->accessibleName().isEmpty() ? control->accessibleName()
                             : button && !button->text().isEmpty()
                                 ? button->text()
                                 : QString::fromLatin1(control->metaObject()->className());
        found << name;
    }
    return found.join(QStringLiteral(", ")).toStdString();
}

/*
 * Wraps a new style of the given style's kind and passes standard icons straight through, except
 * two whose engine asks the base style later.
 */
#include "ExtensionButtonStyle.h"

#include "Tarnel/Platform/DeferredIconEngine.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

// Created by name because a proxy style owns its base, while `style` belongs to the caller.
ExtensionButtonStyle::ExtensionButtonStyle(const QStyle& style)
    : QProxyStyle(QStyleFactory::create(style.name()))
{}

QIcon ExtensionButtonStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                         const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The direction is the one asked for now; the widget only stands for it.
    QStyleOption direction;
    direction.direction = option ? option->direction : QGuiApplication::layoutDirection();
    // The guarded pointer yields an empty icon should the style be gone by then.
    return QIcon(
        new DeferredIconEngine([style = QPointer<const QStyle>(baseStyle()), standardIcon, direction] {
            return style ? style->standardIcon(standardIcon, &direction) : QIcon();
        }));
}

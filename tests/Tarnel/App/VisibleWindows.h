#pragma once

// The application's top-level windows on screen now.

#include <QApplication>
#include <QWidget>

inline QWidgetList visibleWindows()
{
    QWidgetList visible;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            visible << window;
    }
    return visible;
}

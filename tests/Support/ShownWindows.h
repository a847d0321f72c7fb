#pragma once

// The application's top-level widgets of one class that are shown now.

#include <QApplication>
#include <QWidget>
#include <vector>

template <typename Window> std::vector<Window*> shownWindows()
{
    std::vector<Window*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            shown.push_back(window);
    }
    return shown;
}

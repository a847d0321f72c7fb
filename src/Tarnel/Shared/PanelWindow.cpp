/*
 * Recognises panels by window type or by a dynamic property that markAsPanel() sets; a window
 * without it reads as false.
 */
#include "PanelWindow.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* panelProperty = "quilloryPanel";

} // namespace

bool isPanel(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Tool || type == Qt::Popup || window->property(panelProperty).toBool();
}

void markAsPanel(QWidget& window)
{
    window.setProperty(panelProperty, true);
}

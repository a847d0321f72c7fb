#include "MainWindowView.h"

#include "Tarnel/App/AppState.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/Shared/BoolSetting.h"

#include <QPointer>

MainWindowView::MainWindowView(QWidget* parent) : QWidget(parent) {}

void MainWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    AppState::shared().setOpenMainWindow([view = QPointer(this)] {
        if (view)
            WindowActivation::shared().bringForward(*view->window());
    });
    if (!boolSetting(QStringLiteral("hasCompletedOnboarding"), false))
        AppState::shared().setShowOnboarding(true);
}

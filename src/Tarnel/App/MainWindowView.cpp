#include "MainWindowView.h"

#include "Tarnel/App/MainWindowSheets.h"
#include "Tarnel/App/PermissionBanner.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/BoolSetting.h"

#include <QPointer>
#include <QVBoxLayout>

MainWindowView::MainWindowView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PermissionBanner(ScreenPermission::shared()));
    // The space below is the content's: the banner stays as tall as its texts need.
    column->addStretch(1);
    new MainWindowSheets(*this);
}

void MainWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    AppState::shared().setOpenMainWindow([view = QPointer(this)] {
        if (view)
            Backends::windowActivation().bringForward(*view->window());
    });
    if (!boolSetting(QStringLiteral("hasCompletedOnboarding"), false))
        AppState::shared().setShowOnboarding(true);
}

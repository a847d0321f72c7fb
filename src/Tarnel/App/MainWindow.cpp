#include "MainWindow.h"

#include "Tarnel/App/CheckForUpdatesCommand.h"
#include "Tarnel/App/MainWindowView.h"
#include "Tarnel/App/MenuActions.h"

#include <QMenu>
#include <QMenuBar>

MainWindow::MainWindow(AppUpdater& updater)
{
    setWindowTitle(QStringLiteral("Quillory"));
    setMinimumSize(MainWindowView::minimumSize);
    resize(defaultSize);
    addMenus(updater);
}

void MainWindow::setVisible(bool visible)
{
    // Made before the window shows, so that the content's own show runs with the window's.
    if (visible && !centralWidget())
        setCentralWidget(new MainWindowView);
    QMainWindow::setVisible(visible);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (auto* view = qobject_cast<MainWindowView*>(centralWidget())) {
        view->leavePage();
        takeCentralWidget()->deleteLater();
    }
}

void MainWindow::addMenus(AppUpdater& updater)
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(MenuActions::addImage(file));
    file->addSeparator();
    file->addAction(MenuActions::settings(file));
    file->addAction(MenuActions::quit(file, true));

    QMenu* capture = menuBar()->addMenu(QStringLiteral("Capture"));
    for (const CaptureMode mode : allCases<CaptureMode>())
        capture->addAction(MenuActions::capture(mode, capture, true));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(MenuActions::welcome(help));
    help->addAction(MenuActions::contactSupport(help));
    help->addSeparator();
    help->addAction(MenuActions::about(help));
    help->addAction(new CheckForUpdatesCommand(updater, help));
}

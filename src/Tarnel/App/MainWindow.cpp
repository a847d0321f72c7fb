#include "MainWindow.h"

#include "Tarnel/App/CheckForUpdatesCommand.h"
#include "Tarnel/App/MainWindowView.h"
#include "Tarnel/App/MenuActions.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Shared/Screens.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <algorithm>

namespace {

// A stored place counts while its middle lies on a connected screen: the title bar is then within
// reach. Null when it lies on none.
const QScreen* screenUnderMiddle(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto found = std::find_if(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return screen->geometry().contains(frame.center());
    });
    return found == screens.end() ? nullptr : *found;
}

// A place that does not fit the screen's area (the screen became smaller, or the setting holds
// garbage) is made no larger than the area and moved into it: a window larger than the screen
// only costs memory and hides its own edges.
QRect fittedTo(const QRect& frame, const QRect& area)
{
    const QSize size = frame.size().boundedTo(area.size());
    const int left = std::clamp(frame.left(), area.left(), area.right() + 1 - size.width());
    const int top = std::clamp(frame.top(), area.top(), area.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

} // namespace

MainWindow::MainWindow(AppUpdater& updater)
{
    setWindowTitle(QStringLiteral("Quillory"));
    setMinimumSize(MainWindowView::minimumSize);
    addMenus(updater);
    restorePlacement();
}

void MainWindow::setVisible(bool visible)
{
    // Made before the window shows, so that the content's own show runs with the window's; placed
    // before it is mapped, so that the window manager keeps the place rather than choosing.
    if (visible && !centralWidget())
        setCentralWidget(new MainWindowView);
    if (visible && !isVisible())
        restorePlacement();
    QMainWindow::setVisible(visible);
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The frame is handed to the screen when the paint that is under way ends.
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QMetaObject::invokeMethod(this, &MainWindow::firstPainted, Qt::QueuedConnection);
    }
    return handled;
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    rememberPlacement();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    rememberPlacement();
}

void MainWindow::restorePlacement()
{
    const QRect stored = QSettings().value(QLatin1String(placementKey)).toRect();
    const QScreen* storedScreen = stored.isValid() ? screenUnderMiddle(stored) : nullptr;
    if (storedScreen) {
        setGeometry(fittedTo(stored, storedScreen->availableGeometry()));
        return;
    }
    resize(defaultSize);
    if (const QScreen* screen = Screens::underMouse()) {
        QRect frame(QPoint(), defaultSize);
        frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    }
}

// Only a shown window's place is the user's: a hidden one keeps what it had.
void MainWindow::rememberPlacement() const
{
    if (isVisible())
        QSettings().setValue(QLatin1String(placementKey), geometry());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    auto* view = qobject_cast<MainWindowView*>(centralWidget());
    // Unsaved edits are saved before the window goes, and keep it when they cannot be.
    if (view && view->session() && (view->session()->isDirty() || view->session()->isSaving())) {
        event->ignore();
        view->leavePageWhenSaved([window = QPointer(this)](bool left) {
            if (left && window)
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        });
        return;
    }
    QMainWindow::closeEvent(event);
    if (view) {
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

#include "CorvaneApp.h"

#include "Tarnel/App/MainWindow.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/App/SingleInstance.h"
#include "Tarnel/App/TrayIcon.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Editor/CropSheet.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/QuickEdit/QuickEditorController.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "quillory.startup", QtWarningMsg)

namespace {

// How long the rest of the launch waits for a main window that is not painted (one on no screen).
constexpr int paintWaitMs = 2000;

} // namespace

CorvaneApp::CorvaneApp(int& argc, char** argv)
    : m_application(argc, argv), m_instance(std::make_unique<SingleInstance>()),
      m_appDelegate([](CaptureMode mode) { CaptureCoordinator::shared().start(mode); })
{
    qCDebug(lcStartup, "application object made");
    QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
}

CorvaneApp::~CorvaneApp() = default;

int CorvaneApp::exec()
{
    switch (m_instance->claim()) {
    case SingleInstance::Claim::Handed:
        return EXIT_SUCCESS;
    case SingleInstance::Claim::Unanswered:
        std::fputs("Quillory is already running but does not answer.\n", stderr);
        return EXIT_FAILURE;
    case SingleInstance::Claim::Claimed:
        break;
    }
    QObject::connect(m_instance.get(), &SingleInstance::showMainWindowRequested, m_instance.get(),
                     [] { AppState::shared().bringMainWindowForward(); });
    ScreenPermission::shared().setSingleInstance(m_instance.get());
    ScreenshotStore& store = ScreenshotStore::shared();
    qCDebug(lcStartup, "store opened");
    QObject::connect(&store.mainContext(), &ScreenshotContext::loaded, &m_application,
                     [] { qCDebug(lcStartup, "library records read"); });
    QuickPreview::setShared(&QuickPreviewController::shared());
    QuickEditor::setShared(&QuickEditorController::shared());
    BeautifyPanel::setCropSheetFactory(
        [](EditorSession& session, QWidget* parent) { return new CropSheet(session, parent); });
    m_appDelegate.applicationDidFinishLaunching();
    qCDebug(lcStartup, "hot keys armed");
    // A window brought forward after a hot key activates as the answer to that press.
    Backends::windowActivation().setOutsideInputTime([] { return HotkeyManager::shared().lastPressTime(); });
    QTimer::singleShot(0, &m_application, [this] { showInterface(); });
    return m_application.exec();
}

void CorvaneApp::showInterface()
{
    // The application has no icon of its own yet: its windows show the tray's.
    QGuiApplication::setWindowIcon(SymbolIcon::icon(QStringLiteral("camera.viewfinder")));
    // The store edition creates the software updater here, for the Help menu's command.
    m_mainWindow = std::make_unique<MainWindow>(AppUpdater::shared());
    qCDebug(lcStartup, "main window made");
    QObject::connect(m_mainWindow.get(), &MainWindow::firstPainted, &m_application, [this] {
        qCDebug(lcStartup, "main window painted");
        finishLaunch();
    });
    QTimer::singleShot(paintWaitMs, &m_application, [this] { finishLaunch(); });
    m_mainWindow->show();
    qCDebug(lcStartup, "main window shown");
}

void CorvaneApp::finishLaunch()
{
    if (m_trayIcon)
        return;
    m_trayIcon = std::make_unique<TrayIcon>();
    CaptureService::shared().prepare();
    m_appDelegate.adoptLeftovers();
}

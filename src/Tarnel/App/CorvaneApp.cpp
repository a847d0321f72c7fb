#include "CorvaneApp.h"

#include "QuilloryCore/Product/BuildInfo.h"
#include "Tarnel/App/ExtensionButtonStyle.h"
#include "Tarnel/App/MainWindow.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/App/SingleInstance.h"
#include "Tarnel/App/TrayIcon.h"
#include "Tarnel/Beautify/BeautifyPanel.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Editor/CropSheet.h"
#include "Tarnel/Library/LibraryCard.h"
#include "Tarnel/Platform/AppIcon.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/SessionBus.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/QuickEdit/QuickEditorController.h"
#include "Tarnel/QuickEdit/QuickPreviewController.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/SystemFont.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "quillory.startup", QtWarningMsg)

namespace {

// How long the rest of the launch waits for a main window that is not painted (one on no screen).
constexpr int paintWaitMs = 2000;

void startCapture(CaptureMode mode)
{
    CaptureCoordinator::shared().start(mode);
}

} // namespace

CorvaneApp::CorvaneApp(int& argc, char** argv, std::optional<CaptureMode> capture)
    : m_application(argc, argv), m_capture(capture), m_instance(std::make_unique<SingleInstance>()),
      m_appDelegate(&startCapture)
{
    qCDebug(lcStartup, "application object made");
    QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    // Window managers and desktop portals match the windows to the desktop entry by this name.
    QGuiApplication::setDesktopFileName(QLatin1String(BuildInfo::applicationID));
    QApplication::setStyle(new ExtensionButtonStyle(*QApplication::style()));
}

CorvaneApp::~CorvaneApp() = default;

int CorvaneApp::exec()
{
    switch (m_instance->claim(m_capture)) {
    case SingleInstance::Claim::Handed:
        return EXIT_SUCCESS;
    case SingleInstance::Claim::Unanswered:
        std::fputs("Quillory is already running but does not answer.\n", stderr);
        return EXIT_FAILURE;
    case SingleInstance::Claim::Refused:
        std::fputs("The Quillory already running is another version, which does not know this request. "
                   "Quit it and try again.\n",
                   stderr);
        return EXIT_FAILURE;
    case SingleInstance::Claim::Claimed:
        break;
    }
    SessionBus::connectAhead();
    prepareSystemFonts();
    LibraryCard::prepareDateFormat();
    QObject::connect(m_instance.get(), &SingleInstance::showMainWindowRequested, m_instance.get(),
                     [] { AppState::shared().bringMainWindowForward(); });
    // As the hot key does.
    QObject::connect(m_instance.get(), &SingleInstance::captureRequested, m_instance.get(), &startCapture);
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
    // The store edition creates the software updater here, for the Help menu's command.
    m_mainWindow = std::make_unique<MainWindow>(AppUpdater::shared());
    qCDebug(lcStartup, "main window made");
    QObject::connect(m_mainWindow.get(), &MainWindow::firstPainted, &m_application, [this] {
        qCDebug(lcStartup, "main window painted");
        finishLaunch();
    });
    QTimer::singleShot(paintWaitMs, &m_application, [this] { finishLaunch(); });
    if (!m_capture) {
        m_mainWindow->show();
        qCDebug(lcStartup, "main window shown");
        return;
    }
    // Until the window has been shown once, its content is not there to bring it forward.
    AppState::shared().setOpenMainWindow([window = m_mainWindow.get()] {
        Backends::windowActivation().bringForward(*window);
    });
    startCapture(*m_capture);
}

void CorvaneApp::finishLaunch()
{
    if (m_trayIcon)
        return;
    // Looked up in the icon themes after the first frame: the window takes it when it comes.
    QGuiApplication::setWindowIcon(AppIcon::application());
    m_trayIcon = std::make_unique<TrayIcon>();
    CaptureService::shared().prepare();
    m_appDelegate.adoptLeftovers();
}

#include "CorvaneApp.h"

#include "Tarnel/App/AppState.h"
#include "Tarnel/App/MainWindow.h"
#include "Tarnel/App/SingleInstance.h"
#include "Tarnel/App/TrayIcon.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "quillory.startup", QtWarningMsg)

CorvaneApp::CorvaneApp(int& argc, char** argv)
    : m_application(argc, argv), m_instance(std::make_unique<SingleInstance>())
{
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
    ScreenshotStore::shared();
    qCDebug(lcStartup, "hot keys armed");
    QTimer::singleShot(0, &m_application, [this] { showInterface(); });
    return m_application.exec();
}

void CorvaneApp::showInterface()
{
    CaptureService::shared().prepare();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->show();
    m_trayIcon = std::make_unique<TrayIcon>();
}

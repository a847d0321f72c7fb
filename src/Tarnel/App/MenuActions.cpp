#include "MenuActions.h"

#include "QuilloryCore/Product/AppInfo.h"
#include "Tarnel/App/QuitGuard.h"
#include "Tarnel/Capture/CaptureCoordinator.h"
#include "Tarnel/Capture/CaptureService.h"
#include "Tarnel/Platform/AppIcon.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/WindowActivation.h"
#include "Tarnel/Settings/SettingsWindow.h"
#include "Tarnel/Shared/AddImageKey.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/DesktopOpenings.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int aboutBoxMinimumWidth = 380;
constexpr int aboutIconSize = 64;

QAction* action(const QString& title, QObject* parent, const QKeySequence& shortcut, auto&& run)
{
    auto* made = new QAction(title, parent);
    made->setShortcut(shortcut);
    QObject::connect(made, &QAction::triggered, std::forward<decltype(run)>(run));
    return made;
}

// The one way out of the application, whichever menu asks; it saves the edits first.
void quitApplication()
{
    QuitGuard::shared().run(&QCoreApplication::quit);
}

// Shown, never run: a box's own event loop would let a hot key start a capture underneath it. Wide
// enough to read and to show its whole title; its link goes to the desktop like every other.
void showAboutBox()
{
    static QPointer<QMessageBox> box;
    if (!box) {
        box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Quillory"), AppInfo::versionLabel(),
                              QMessageBox::Ok);
        const QUrl website = AppInfo::websiteURL();
        box->setInformativeText(QStringLiteral("%1<br><a href=\"%2\">%3</a>")
                                    .arg(AppInfo::copyright().toHtmlEscaped(),
                                         website.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                         website.host().toHtmlEscaped()));
        if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            informative->setOpenExternalLinks(false);
            informative->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            QObject::connect(informative, &QLabel::linkActivated, informative,
                             [](const QString& link) { DesktopOpenings::openAddress(QUrl(link)); });
        }
        const QIcon icon = AppIcon::application();
        box->setIconPixmap(icon.pixmap(aboutIconSize));
        box->setWindowIcon(icon);
        // A message box sizes itself to its text; a spacer across its grid holds it wider.
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
            grid->addItem(new QSpacerItem(aboutBoxMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        box->setAttribute(Qt::WA_DeleteOnClose);
    }
    Backends::windowActivation().bringForward(*box);
}

} // namespace

namespace MenuActions {

QAction* addImage(QObject* parent)
{
    return action(QStringLiteral("Add Image…"), parent, QKeySequence(addImageKey), [] {
        AppState::shared().bringMainWindowForward();
        AppState::shared().setShowImport(true);
    });
}

QAction* welcome(QObject* parent)
{
    return action(QStringLiteral("Welcome to Quillory"), parent, QKeySequence(), [] {
        AppState::shared().bringMainWindowForward();
        AppState::shared().setShowOnboarding(true);
    });
}

QAction* contactSupport(QObject* parent)
{
    return action(QStringLiteral("Contact Support"), parent, QKeySequence(),
                  &DesktopOpenings::contactSupport);
}

QAction* about(QObject* parent)
{
    return action(QStringLiteral("About Quillory"), parent, QKeySequence(), &showAboutBox);
}

QAction* capture(CaptureMode mode, QObject* parent, bool withShortcut)
{
    QAction* made = action(title(mode), parent, QKeySequence(), [mode] {
        // The menu may still be on screen, or what it covered not yet repainted: the grab waits for
        // that, so the frozen screen never shows our own menu.
        CaptureService::shared().noteWindowLeftScreen();
        QTimer::singleShot(0, &CaptureCoordinator::shared(),
                           [mode] { CaptureCoordinator::shared().start(mode); });
    });
    if (withShortcut) {
        HotkeyManager& hotkeys = HotkeyManager::shared();
        const auto showBinding = [made, mode, &hotkeys] {
            made->setShortcut(
                QKeySequence::fromString(hotkeys.binding(hotkeyId(mode)), QKeySequence::NativeText));
        };
        showBinding();
        QObject::connect(&hotkeys, &HotkeyManager::bindingsChanged, made, showBinding);
    }
    return made;
}

QAction* openQuillory(QObject* parent)
{
    return action(QStringLiteral("Open Quillory"), parent, QKeySequence(Qt::CTRL | Qt::Key_O),
                  [] { AppState::shared().bringMainWindowForward(); });
}

QAction* settings(QObject* parent)
{
    QAction* made = action(QStringLiteral("Settings…"), parent, QKeySequence(), &openSettingsWindow);
    made->setShortcuts(QKeySequence::Preferences);
    return made;
}

QAction* quit(QObject* parent, bool withShortcut)
{
    return action(QStringLiteral("Quit Quillory"), parent,
                  withShortcut ? QKeySequence(Qt::CTRL | Qt::Key_Q) : QKeySequence(), &quitApplication);
}

} // namespace MenuActions

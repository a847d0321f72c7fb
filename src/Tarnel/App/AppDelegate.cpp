#include "AppDelegate.h"

#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/KeyEventLocks.h"
#include "Tarnel/Settings/AppUpdater.h"
#include "Tarnel/Shared/AppDistribution.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/PanelWindow.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ImageImporter.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/PictureCompactor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>

namespace {

// Ctrl+V and nothing else: Shift, Alt, Meta, the keypad or Caps Lock added make another key.
bool isPasteKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_V && event.modifiers() == Qt::ControlModifier &&
           !Backends::keyEventLocks().isCapsLockOn(event);
}

// A window-modal dialog of another window.
bool isSheet(const QWidget& window)
{
    return window.parentWidget() && window.windowModality() == Qt::WindowModal;
}

// Read-only text counts as well: Ctrl+V there is the text's business.
bool isTextEditor(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* comboBox = qobject_cast<const QComboBox*>(widget);
    return comboBox && comboBox->isEditable();
}

// The key goes to an ordinary window or a sheet of one, and no text is being edited there.
bool pasteGoesToTheLibrary()
{
    const QWidget* window = QApplication::activeWindow();
    return window && (isSheet(*window) || !isPanel(window)) && !isTextEditor(QApplication::focusWidget());
}

} // namespace

AppDelegate::AppDelegate(StartCapture startCapture, HotkeyManager& hotkeys)
    : m_startCapture(std::move(startCapture)), m_hotkeys(hotkeys)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The repairs come first, before a hot key or a paste can add a screenshot.
    const FileService& files = FileService::shared();
    LibraryService::fixSaveFolderCase(files.saveDirectory());
    LibraryService::migrateLegacyFolder(files.legacySaveDirectory(), files.saveDirectory());
    LibraryService::finishPendingDeletions();
    LibraryService::repairEdits();
    PictureCompactor::shared().setEnabled(true);
    PictureCompactor::shared().resume();
    // Creating the updater starts it; the store edition creates it when its menu command is built.
    if (AppDistribution::current() == AppDistribution::Edition::Direct)
        AppUpdater::shared();
    registerHotkeys();
    installApplicationFilter();
}

void AppDelegate::adoptLeftovers()
{
    AppState& state = AppState::shared();
    LibraryService::adoptLeftovers([&state](qsizetype pictures) {
        state.setIsAdopting(pictures > 0);
    }).then(&state, [&state] { state.setIsAdopting(false); });
}

void AppDelegate::registerHotkeys()
{
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        m_hotkeys.registerHotkey(hotkey(mode), [start = m_startCapture, mode] { start(mode); });
    }
}

// One filter takes both the paste and the closes, in place of a key monitor and a notification.
void AppDelegate::installApplicationFilter()
{
    qApp->installEventFilter(this);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key press reaches its window first and then each widget on its way: look once.
        return watched->isWindowType() && importPastedImages(static_cast<const QKeyEvent&>(*event));
    case QEvent::Close:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            windowClosing(static_cast<QWidget*>(watched));
        return false;
    default:
        return false;
    }
}

bool AppDelegate::importPastedImages(const QKeyEvent& event) const
{
    if (!isPasteKey(event) || !pasteGoesToTheLibrary())
        return false;
    // Read last: on X11 the clipboard waits for the program that owns it. What it offers is decoded
    // away from the GUI thread, so the key is taken for any image offered; one that does not decode
    // ends as an import of nothing, with its toast.
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    return clipboard && ImageImporter::loadClipboard(*clipboard, [](const std::vector<QImage>& images) {
               AppState::shared().importImages(images);
           });
}

void AppDelegate::windowClosing(QWidget* window)
{
    QMetaObject::invokeMethod(
        this,
        [closing = QPointer<QWidget>(window)] {
            // A window that refused to close (its edits still unsaved) is still shown.
            if (closing && closing->isVisible())
                return;
            moveToBackgroundIfNoWindows(closing);
        },
        Qt::QueuedConnection);
}

void AppDelegate::moveToBackgroundIfNoWindows(const QWidget* closing)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool ordinaryWindowLeft =
        std::any_of(windows.begin(), windows.end(), [closing](const QWidget* window) {
            return window != closing && window->isVisible() && window->windowType() == Qt::Window &&
                   !isPanel(window);
        });
    if (!ordinaryWindowLeft)
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);
}

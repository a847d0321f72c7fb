#include "CaptureCoordinator.h"

#include "CaptureGeometry.h"
#include "CaptureLog.h"
#include "CaptureOverlayPanel.h"
#include "CaptureService.h"
#include "QuilloryCore/QuilloryError.h"
#include "SelectionView.h"
#include "Tarnel/Capture/CaptureError.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/ScreenCaptureAccess.h"
#include "Tarnel/Platform/WindowBackdrop.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Shared/Screens.h"
#include "WindowPickerView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using namespace std::chrono_literals;

// How often the keyboard grab is tried again while the overlay is being mapped.
constexpr auto keyboardRetryInterval = 5ms;

const QString windowAsAreaHint =
    QStringLiteral("This desktop cannot show Quillory its windows: drag over the window to capture it. "
                   "Press Esc to cancel.");

} // namespace

CaptureCoordinator::CaptureCoordinator(CaptureService& service, ScreenCaptureAccess& access,
                                       WindowBackdrop* backdrop)
    : m_service(service), m_access(access), m_backdrop(backdrop)
{
    m_keyboardRetry.setSingleShot(true);
    m_keyboardRetry.setInterval(keyboardRetryInterval);
    connect(&m_keyboardRetry, &QTimer::timeout, this, &CaptureCoordinator::takeKeyboard);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        if (m_panel && screen == m_screen)
            cancel();
    });
}

CaptureCoordinator::~CaptureCoordinator()
{
    dismissOverlay();
}

CaptureCoordinator& CaptureCoordinator::shared()
{
    // Never released: destroyed at exit, after the application object, it would stop its timer
    // with no event dispatcher left.
    static CaptureCoordinator* const coordinator = new CaptureCoordinator(
        CaptureService::shared(), Backends::screenCaptureAccess(), &Backends::windowBackdrop());
    return *coordinator;
}

QString CaptureCoordinator::permissionHelp()
{
    return QStringLiteral("If you refused, choose Ask Again, then Allow when your desktop asks.");
}

void CaptureCoordinator::start(CaptureMode mode)
{
    if (m_isCapturing)
        return;
    if (!m_access.preflight()) {
        m_access.request();
        showPermissionAlert();
        return;
    }
    QScreen* screen = Screens::underMouse();
    if (!screen)
        return;
    m_isCapturing = true;
    m_screen = screen;
    QuickPreview::shared().dismiss(false);
    const ScreenGrabber::Capabilities grabber = m_service.capabilities();
    if (!grabber.seesOtherWindows) {
        fail(CaptureError::noDisplay());
        return;
    }
    if (mode == CaptureMode::FullScreen) {
        whenGrabbed(m_service.captureFullScreen(screen), [this](const QImage& image) { handOff(image); });
        return;
    }
    if (mode == CaptureMode::Window && !grabber.listsWindows && grabber.desktopChoosesWindow) {
        whenGrabbed(m_service.captureChosenByUser(screen), [this](const QImage& image) { handOff(image); });
        return;
    }
    const std::function<void(const QImage&)> choose = chooser(mode, *screen);
    if (grabber.leavesOutOwnWindows)
        choose(QImage());
    else
        whenGrabbed(m_service.captureFullScreen(screen), choose);
}

// Shows the overlay of an area or window mode over the frozen screen, or over the live screen when
// given no image.
// Where no window can be listed and the desktop offers no choice of its own, a window is captured as
// an area over the frozen screen.
std::function<void(const QImage&)> CaptureCoordinator::chooser(CaptureMode mode, const QScreen& screen)
{
    const bool listsWindows = m_service.capabilities().listsWindows;
    if (mode == CaptureMode::Window && listsWindows)
        return [this](const QImage& frozen) { pickWindow(frozen); };
    const QPointF initialPoint = QCursor::pos() - screen.geometry().topLeft();
    const QString hint = mode == CaptureMode::Window ? windowAsAreaHint : QString();
    return [this, initialPoint, hint](const QImage& frozen) { selectArea(frozen, initialPoint, hint); };
}

bool CaptureCoordinator::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    cancel();
    return true;
}

void CaptureCoordinator::whenGrabbed(QFuture<QImage> grab, std::function<void(const QImage&)> use)
{
    // A grab cancelled in the desktop's own dialog ends the capture without a word.
    grab.then(this, [this, use = std::move(use)](QFuture<QImage> finished) {
            withImage([&] { return finished.result(); }, use);
        }).onCanceled(this, [this] { cancel(); });
}

// Runs `use` with the image `produce` makes, or takes the failure path when producing throws.
void CaptureCoordinator::withImage(const std::function<QImage()>& produce,
                                   const std::function<void(const QImage&)>& use)
{
    QImage image;
    try {
        image = produce();
    } catch (const QuilloryError& error) {
        fail(error);
        return;
    }
    use(image);
}

void CaptureCoordinator::selectArea(const QImage& frozen, const QPointF& initialPoint, const QString& hint)
{
    const qreal scale = m_screen ? CaptureGeometry::screenPixels(*m_screen).scale : 1;
    auto view = std::make_unique<SelectionView>(frozen, initialPoint);
    view->setHint(hint);
    view->onComplete = [self = QPointer(this), frozen, scale](const QRectF& area) {
        if (self)
            self->cutAfterDismissal(
                frozen, [=](const QImage& screen) { return CaptureService::cutArea(screen, area, scale); });
    };
    showOverlay(std::move(view), Qt::BlankCursor);
}

void CaptureCoordinator::pickWindow(const QImage& frozen)
{
    // Listed right after the grab, before anything is shown, so the list matches the image.
    auto view = std::make_unique<WindowPickerView>(frozen, m_service.pickableWindows(m_screen));
    view->onPick = [self = QPointer(this), frozen](const PickableWindow& window) {
        if (!self)
            return;
        if (self->m_service.capabilities().grabsOneWindow)
            self->grabWindowAfterDismissal(window);
        else
            self->cutAfterDismissal(frozen, [=](const QImage& screen) {
                return CaptureService::cutWindow(screen, window.window);
            });
    };
    showOverlay(std::move(view), Qt::CrossCursor);
}

// The view carries the cursor, so nothing global is left to restore when the overlay goes. A screen
// removed while it was being frozen ends the capture here.
void CaptureCoordinator::showOverlay(std::unique_ptr<FrozenScreenView> view, Qt::CursorShape cursor)
{
    if (!m_screen) {
        cancel();
        return;
    }
    view->onCancel = [self = QPointer(this)] {
        if (self)
            self->cancel();
    };
    view->setCursor(cursor);
    auto* panel = new CaptureOverlayPanel;
    panel->setAttribute(Qt::WA_TranslucentBackground, view->isOverLiveScreen());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(QMargins());
    const FrozenScreenView& content = *view;
    layout->addWidget(view.release());
    // Override-redirect: above panels and docks, and left alone by the window manager.
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint);
    panel->createWinId();
    panel->windowHandle()->setScreen(m_screen);
    panel->setGeometry(m_screen->geometry());
    // A hidden widget hands its geometry to its window only as it is shown.
    panel->windowHandle()->setGeometry(m_screen->geometry());
    if (m_backdrop && !content.isOverLiveScreen())
        m_backdrop->show(quint32(panel->winId()), content.frozenScreen(), content.dimming());
    // On the panel's window, Esc is seen before the view that has the focus.
    panel->windowHandle()->installEventFilter(this);
    m_panel = panel;
    panel->show();
    m_keyboardDeadline.setRemainingTime(keyboardGrabTimeout);
    takeKeyboard();
}

// A grab fails while the window is not yet viewable, so it is tried again until the deadline. The
// retry never outlives the overlay: dismissing it stops the timer.
void CaptureCoordinator::takeKeyboard()
{
    if (m_panel->windowHandle()->setKeyboardGrabEnabled(true))
        return;
    if (!m_keyboardDeadline.hasExpired()) {
        m_keyboardRetry.start();
        return;
    }
    qCWarning(lcCapture) << "Capture cancelled: another program holds the keyboard, so Esc could not "
                            "reach the capture overlay.";
    cancel();
    QuickPreview::shared().showMessage(
        QStringLiteral("Capture cancelled: another program is holding the keyboard."), m_screen);
}

// Safe to call when nothing is showing. The panel is deleted later, never inside its own handlers.
void CaptureCoordinator::dismissOverlay()
{
    m_keyboardRetry.stop();
    CaptureOverlayPanel* panel = std::exchange(m_panel, nullptr);
    if (!panel)
        return;
    QWindow* window = panel->windowHandle();
    window->removeEventFilter(this);
    window->setKeyboardGrabEnabled(false);
    panel->hide();
    panel->deleteLater();
}

// Over a live screen the screen is grabbed now that the overlay is gone, and the cut made from that.
void CaptureCoordinator::cutAfterDismissal(const QImage& frozen, std::function<QImage(const QImage&)> cut)
{
    dismissOverlay();
    const auto cutAndHandOff = [this, cut = std::move(cut)](const QImage& screen) {
        withImage([&] { return cut(screen); }, [this](const QImage& image) { handOff(image); });
    };
    if (frozen.isNull()) {
        whenGrabbed(m_service.captureFullScreen(m_screen), cutAndHandOff);
        return;
    }
    QMetaObject::invokeMethod(
        this, [cutAndHandOff, frozen] { cutAndHandOff(frozen); }, Qt::QueuedConnection);
}

void CaptureCoordinator::grabWindowAfterDismissal(const PickableWindow& window)
{
    dismissOverlay();
    whenGrabbed(m_service.captureWindow(window), [this](const QImage& image) { handOff(image); });
}

void CaptureCoordinator::cancel()
{
    dismissOverlay();
    m_isCapturing = false;
}

void CaptureCoordinator::handOff(const QImage& image)
{
    m_isCapturing = false;
    AppState::shared().didCapture(image, m_screen);
}

// A desktop that has just refused to show the screen gets the permission alert, not a failure.
void CaptureCoordinator::fail(const QuilloryError& error)
{
    cancel();
    if (!m_access.preflight()) {
        showPermissionAlert();
        return;
    }
    QuickPreview::shared().showMessage(QStringLiteral("Capture failed: ") + error.description(), m_screen);
}

void CaptureCoordinator::showPermissionAlert()
{
    if (!m_alert) {
        // Shown, never run in a loop of its own: a nested loop would let a hot key reach start()
        // again and stack alerts. (open() would make it window-modal, which blocks nothing for an
        // alert without a parent.)
        m_alert = new QMessageBox;
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        m_alert->setWindowModality(Qt::ApplicationModal);
        m_alert->setText(QStringLiteral("Quillory needs permission to take screenshots"));
        m_alert->setInformativeText(permissionHelp());
        // Desktops have no common settings page of this permission to open; the desktop's own
        // question is the way back.
        QPushButton* askAgain = m_alert->addButton(QStringLiteral("Ask Again"), QMessageBox::AcceptRole);
        m_alert->addButton(QMessageBox::Cancel);
        m_alert->setDefaultButton(askAgain);
        connect(askAgain, &QPushButton::clicked, this, [this] { m_access.askAgain(); });
        m_alert->show();
    }
    m_alert->raise();
    m_alert->activateWindow();
}

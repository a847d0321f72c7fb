/*
 * Shows one floating panel at a time, either a card for a screenshot or a plain message, and runs
 * its life from fade-in to dismissal. Both entry points first drop the current panel, build a new
 * one with its view, and pass them to a common step that places it and starts the timer. The hover
 * state decides whether that timer runs, and the card's buttons come back here as callbacks that
 * end in dismissal. The pointer to the current panel is the shared state: once it is cleared, late
 * reports from an outgoing panel have no effect.
 */
#include "QuickPreviewController.h"

#include "Tarnel/QuickEdit/FloatingPanel.h"
#include "Tarnel/QuickEdit/HUD.h"
#include "Tarnel/QuickEdit/MessageView.h"
#include "Tarnel/QuickEdit/QuickPreviewView.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/QuickEditor.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"
#include "Tarnel/Storage/ClipboardService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QScreen>

namespace {

// Durations are in milliseconds; the two distances are in the coordinates used to place the panel.
constexpr int dismissDelay = 3000;
constexpr int fadeInDuration = 250;
constexpr int fadeOutDuration = 200;
constexpr int screenEdgeDistance = 20;
constexpr int riseDistance = 16;

// The usual ease-out timing curve: quick at first, settling gently.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QuickPreviewPanel* newPanel()
{
    auto* panel = new QuickPreviewPanel;
    panel->setObjectName(QStringLiteral("quickPreview"));
    return panel;
}

} // namespace

QuickPreviewController& QuickPreviewController::shared()
{
    static QuickPreviewController controller;
    return controller;
}

QuickPreviewController::QuickPreviewController() : m_dismissTimer(this)
{
    m_dismissTimer.setObjectName(QStringLiteral("dismissTimer"));
    m_dismissTimer.setSingleShot(true);
    connect(&m_dismissTimer, &QTimer::timeout, this, [this] {
        if (!m_isHovering)
            dismiss(true);
    });
}

void QuickPreviewController::show(Screenshot& screenshot, const QImage& image, QScreen* screen,
                                  const QString& caption)
{
    // Without a fade, so the old panel does not overlap the new one; this also resets the hover
    // flag and the timer.
    dismiss(false);
    // The record may be deleted while the card is up, the screen unplugged.
    const QPointer<Screenshot> record(&screenshot);
    const QPointer<QScreen> copyScreen(screen);
    QuickPreviewPanel* panel = newPanel();
    QuickPreviewView::Actions actions{
        .onEdit = [this, record, image] { edit(record, image); },
        .onCopy = [this, record, copyScreen] { copy(record, copyScreen); },
        .onOpenInLibrary = [this, record] { showInLibrary(record); },
        .onClose = [this] { dismiss(true); },
        .onHover = hoverHandler(panel),
    };
    auto* view = new QuickPreviewView(image, screenshot.filePath(), caption, std::move(actions));
    // present() computes the position from the view's width and height, so the card needs its size
    // before that call.
    view->adjustSize();
    present(*panel, view, view->outline(), screen);
}

void QuickPreviewController::showMessage(const QString& text, QScreen* screen)
{
    dismiss(false);
    QuickPreviewPanel* panel = newPanel();
    auto* view = new MessageView(text);
    view->onHover = hoverHandler(panel);
    present(*panel, view, view->outline(), screen);
}

void QuickPreviewController::dismiss(bool animated)
{
    m_dismissTimer.stop();
    m_isHovering = false;
    if (!m_panel)
        return;
    // The member is cleared before the panel starts to leave, so hover reports during the fade no
    // longer match and a second dismiss() returns early.
    QuickPreviewPanel* panel = m_panel;
    m_panel = nullptr;
    if (animated)
        FloatingPanel::fadeOut(*panel, fadeOutDuration);
    else
        FloatingPanel::orderOut(*panel);
}

// A panel on its way out reports the pointer leaving as it hides; only the current one counts.
std::function<void(bool)> QuickPreviewController::hoverHandler(QuickPreviewPanel* panel)
{
    // The null check matters: with the panel deleted and none current, both pointers would be null
    // and compare equal.
    return [this, panel = QPointer<QuickPreviewPanel>(panel)](bool hovering) {
        if (panel && panel == m_panel)
            setHovering(hovering);
    };
}

void QuickPreviewController::present(QuickPreviewPanel& panel, QWidget* view, const QPainterPath& outline,
                                     QScreen* screen)
{
    panel.setContent(view, outline);
    const QRect frame = FloatingPanel::visibleFrame(screen);
    // For a frame at (0, 0) of 1920 x 1040 and a view of 300 x 200, the corner passed on is (1600,
    // 820). Adding the width to x avoids QRect::right(), which is one less.
    const QPoint target =
        panel.positionFor(QPoint(frame.x() + frame.width() - view->width() - screenEdgeDistance,
                                 frame.y() + frame.height() - view->height() - screenEdgeDistance));
    panel.move(target + QPoint(0, riseDistance));
    FloatingPanel::fadeIn(panel, fadeInDuration, easeOut(), target);
    m_panel = &panel;
    scheduleDismiss();
}

void QuickPreviewController::scheduleDismiss()
{
    // Starting a running QTimer restarts it, so the full delay counts again.
    m_dismissTimer.start(dismissDelay);
}

void QuickPreviewController::setHovering(bool hovering)
{
    m_isHovering = hovering;
    if (hovering)
        m_dismissTimer.stop();
    else
        scheduleDismiss();
}

void QuickPreviewController::edit(Screenshot* screenshot, const QImage& picture)
{
    dismiss(true);
    if (screenshot)
        QuickEditor::shared().open(*screenshot, picture);
}

void QuickPreviewController::copy(const Screenshot* screenshot, QScreen* screen)
{
    // The HUD confirms only a copy that succeeded; the card leaves either way.
    if (screenshot && ClipboardService::shared().copyPictureFile(screenshot->filePath()))
        HUD::show(QStringLiteral("Copied to clipboard"), QStringLiteral("checkmark.circle.fill"), screen);
    dismiss(true);
}

void QuickPreviewController::showInLibrary(const Screenshot* screenshot)
{
    dismiss(true);
    // For a deleted record the card still leaves, but the section, the selection and the main
    // window stay untouched.
    if (!screenshot)
        return;
    AppState& state = AppState::shared();
    state.setSection(LibrarySection::All);
    state.setSelectedID(screenshot->id());
    state.bringMainWindowForward();
}

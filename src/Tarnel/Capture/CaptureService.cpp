#include "CaptureService.h"

#include "CaptureError.h"
#include "CaptureGeometry.h"
#include "CaptureOverlayPanel.h"
#include "Tarnel/Platform/Backends.h"
#include "Tarnel/Platform/RepaintWatch.h"
#include "Tarnel/Platform/WindowLister.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSet>
#include <QWindow>

namespace {

// A window picker offers only frames larger than this, in points, in both directions.
constexpr qreal smallestPickable = 40;

bool isExcludedPanel(const QObject* object)
{
    return qobject_cast<const CaptureOverlayPanel*>(object) || qobject_cast<const QuickPreviewPanel*>(object);
}

QSet<quint32> excludedWindowIds()
{
    QSet<quint32> ids;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (isExcludedPanel(widget) && widget->internalWinId())
            ids.insert(quint32(widget->internalWinId()));
    }
    return ids;
}

// The current screen of that name, else the first screen; null without screens.
QScreen* screenNamed(const QString& name)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen->name() == name)
            return screen;
    }
    return screens.isEmpty() ? nullptr : screens.first();
}

// Qt's X11 backend reads this window property when it maps a window: set, the window manager does
// not give the panel the focus.
void showWithoutActivating(QWidget& panel)
{
    QWindow* window = panel.windowHandle();
    const QVariant before = window ? window->property("_q_showWithoutActivating") : QVariant();
    if (window)
        window->setProperty("_q_showWithoutActivating", true);
    panel.show();
    if (window)
        window->setProperty("_q_showWithoutActivating", before);
}

// The part of a picture of the whole desktop that shows this screen, at the screen's own pixels.
QImage screenOfDesktop(const QImage& desktop, const QString& screenName)
{
    QScreen* screen = screenNamed(screenName);
    if (!screen)
        throw CaptureError::noDisplay();
    const QRect part = CaptureGeometry::desktopPart(screen->geometry(), screen->virtualGeometry(), desktop.size());
    const QSize pixels = CaptureGeometry::screenPixels(*screen).rect.size();
    if (part.isEmpty() || pixels.isEmpty())
        throw CaptureError::noDisplay();
    // A desktop of one screen is that screen: a copy would only touch as much fresh memory again.
    const QImage shown = part == desktop.rect() ? desktop : desktop.copy(part);
    return shown.size() == pixels ? shown
                                  : shown.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage cut(const QImage& frozen, const QRect& pixels)
{
    const QRect inside = pixels.intersected(frozen.rect());
    if (inside.isEmpty())
        throw CaptureError::noDisplay();
    return frozen.copy(inside);
}

} // namespace

CaptureService::CaptureService(ScreenGrabber& grabber, WindowLister& lister, RepaintWatch* repaints)
    : m_grabber(grabber), m_lister(lister), m_repaints(repaints)
{
    m_settleTimer.setSingleShot(true);
    // A coarse timer may fire a little early, which would only start another wait.
    m_settleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_settleTimer, &QTimer::timeout, this, &CaptureService::grabWhenSettled);
    qApp->installEventFilter(this);
}

CaptureService& CaptureService::shared()
{
    static CaptureService service(Backends::screenGrabber(), Backends::windowLister(),
                                  &Backends::repaintWatch());
    return service;
}

ScreenGrabber::Capabilities CaptureService::capabilities() const
{
    return m_grabber.capabilities();
}

void CaptureService::prepare()
{
    if (!m_grabber.isAvailable())
        return;
    for (QScreen* screen : QGuiApplication::screens())
        m_grabber.prepare(*screen, QRect(QPoint(), CaptureGeometry::screenPixels(*screen).rect.size()));
}

QFuture<QImage> CaptureService::captureFullScreen(QScreen* screen)
{
    return schedule(screen, std::nullopt);
}

QFuture<QImage> CaptureService::captureWindow(const PickableWindow& window)
{
    return schedule(nullptr, window.id);
}

QFuture<QImage> CaptureService::captureChosenByUser(QScreen* screen)
{
    return schedule(screen, std::nullopt, true);
}

std::vector<PickableWindow> CaptureService::pickableWindows(QScreen* screen) const
{
    if (!screen)
        return {};
    const CaptureGeometry::ScreenPixels pixels = CaptureGeometry::screenPixels(*screen);
    const QRectF bounds(QPointF(0, 0), QSizeF(pixels.rect.size()) / pixels.scale);
    const QSet<quint32> excluded = excludedWindowIds();
    std::vector<PickableWindow> offered;
    for (const WindowLister::Window& window : m_lister.windows()) {
        const QRectF localFrame = CaptureGeometry::localFrame(window.frame, pixels);
        if (excluded.contains(window.id) || Geometry::width(localFrame) <= smallestPickable ||
            Geometry::height(localFrame) <= smallestPickable || !Geometry::intersects(localFrame, bounds))
            continue;
        offered.push_back(PickableWindow{window.id, localFrame, window.label,
                                         window.frame.translated(-pixels.rect.topLeft())});
    }
    return offered;
}

void CaptureService::noteWindowLeftScreen()
{
    noteDeparture(QRegion(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void CaptureService::noteDeparture(const QRegion& uncovered)
{
    m_lastDeparture = std::chrono::steady_clock::now();
    m_uncovered += uncovered;
}

QImage CaptureService::cutArea(const QImage& frozen, const QRectF& rect, qreal scale)
{
    return cut(frozen, CaptureGeometry::pixelRect(rect, scale, frozen.size()));
}

QImage CaptureService::cutWindow(const QImage& frozen, const QRect& window)
{
    return cut(frozen, window);
}

bool CaptureService::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    if (event->type() == QEvent::Hide && widget && widget->isWindow())
        noteDeparture(widget->screen()
                          ? CaptureGeometry::rootFrame(widget->frameGeometry(),
                                                       CaptureGeometry::screenPixels(*widget->screen()))
                          : QRegion(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    else if (event->type() == QEvent::Close)
        std::erase_if(m_hiddenPanels, [&](const QPointer<QWidget>& panel) { return panel == watched; });
    return false;
}

QFuture<QImage> CaptureService::schedule(QScreen* screen, std::optional<quint32> window, bool userChooses)
{
    PendingGrab& pending = m_pending.emplace_back(
        PendingGrab{screen ? screen->name() : QString(), window, QPromise<QImage>(), userChooses});
    pending.promise.start();
    QFuture<QImage> future = pending.promise.future();
    // A grab asked for while others wait joins them.
    if (!m_settleTimer.isActive())
        grabWhenSettled();
    return future;
}

void CaptureService::grabWhenSettled()
{
    if (!m_grabber.isAvailable() || m_grabber.capabilities().leavesOutOwnWindows) {
        grabPending();
        return;
    }
    hideVisiblePanels();
    // A desktop that answers later composes its picture only once the request has passed through its
    // portal, long after it has taken in what we hid, which goes out as the event loop turns: one turn
    // is wait enough.
    if (m_lastDeparture && m_grabber.capabilities().answersLater) {
        m_lastDeparture.reset();
        m_uncovered = QRegion();
        m_settleTimer.start(0);
        return;
    }
    const auto remaining = m_lastDeparture
                               ? settleTime - (std::chrono::steady_clock::now() - *m_lastDeparture)
                               : std::chrono::steady_clock::duration::zero();
    if (remaining <= std::chrono::steady_clock::duration::zero()) {
        grabPending();
        return;
    }
    // The server has unmapped what was hidden; the wait lets what lay beneath repaint.
    m_grabber.sync();
    m_settleTimer.start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
    if (m_repaints)
        m_repaints->watch(m_uncovered, [this] {
            m_settleTimer.stop();
            grabPending();
        });
}

void CaptureService::grabPending()
{
    // Every grab is made and the panels are back before any caller hears of a result, so a caller
    // that starts another capture at once finds a settled state.
    if (m_repaints)
        m_repaints->cancel();
    m_lastDeparture.reset();
    m_uncovered = QRegion();
    std::deque<PendingGrab> grabs = std::exchange(m_pending, {});
    if (m_grabber.isAvailable() && m_grabber.capabilities().answersLater) {
        for (PendingGrab& pending : grabs)
            askDesktop(std::move(pending));
        return;
    }
    for (PendingGrab& pending : grabs) {
        try {
            pending.promise.addResult(grab(pending));
        } catch (...) {
            pending.promise.setException(std::current_exception());
        }
    }
    showHiddenPanels();
    for (PendingGrab& pending : grabs)
        pending.promise.finish();
}

QImage CaptureService::grab(const PendingGrab& pending)
{
    QScreen* screen = screenNamed(pending.screenName);
    if (!screen || !m_grabber.isAvailable())
        throw CaptureError::noDisplay();
    if (pending.window)
        return m_grabber.grabWindow(*pending.window);
    const QSize size = CaptureGeometry::screenPixels(*screen).rect.size();
    if (size.isEmpty())
        throw CaptureError::noDisplay();
    return m_grabber.grab(*screen, QRect(QPoint(), size));
}

void CaptureService::askDesktop(PendingGrab pending)
{
    ++m_desktopGrabs;
    auto asked = std::make_shared<PendingGrab>(std::move(pending));
    QFuture<QImage> desktop = m_grabber.grabDesktop(asked->userChooses);
    desktop
        .then(this,
              [this, asked](QFuture<QImage> answered) {
                  desktopAnswered(*asked, [&] {
                      asked->promise.addResult(asked->userChooses
                                                   ? answered.result()
                                                   : screenOfDesktop(answered.result(), asked->screenName));
                  });
              })
        .onCanceled(this, [this, asked] { desktopAnswered(*asked, [&] { asked->promise.future().cancel(); }); });
}

// Like the grabs made at once, the panels are back before the caller hears of the result.
void CaptureService::desktopAnswered(PendingGrab& pending, const std::function<void()>& settle)
{
    try {
        settle();
    } catch (...) {
        pending.promise.setException(std::current_exception());
    }
    if (--m_desktopGrabs == 0)
        showHiddenPanels();
    pending.promise.finish();
}

void CaptureService::hideVisiblePanels()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && isExcludedPanel(widget)) {
            m_hiddenPanels.emplace_back(widget);
            widget->hide(); // its Hide event counts as a departure
        }
    }
}

void CaptureService::showHiddenPanels()
{
    for (const QPointer<QWidget>& panel : std::exchange(m_hiddenPanels, {})) {
        if (panel && panel->isHidden())
            showWithoutActivating(*panel);
    }
}

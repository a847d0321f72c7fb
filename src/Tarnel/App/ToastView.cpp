/*
 * Shows AppState's toast by driving one animated value between 0 and 1. A toast change reaches
 * followToast(), which updates the text and calls slideTo(); each animation step then calls
 * place(), which turns the value into a position, and paintEvent() uses the same value as opacity.
 * Resizing the host also calls place(), so the capsule stays centred.
 */
#include "ToastView.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/InterfaceStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int liftAboveEdge = 28;
// Room around the capsule for its shadow.
constexpr int shadowMargin = 12;

} // namespace

ToastView::ToastView(QWidget& host)
    : QWidget(&host), m_label{SymbolIcon::icon(QStringLiteral("checkmark.circle.fill")), QString(),
                              InterfaceStyle::font(InterfaceStyle::TextStyle::Callout, QFont::Medium),
                              QMargins(16, 10, 16, 10)},
      m_shadow(QColor(0, 0, 0, 84), 8, QPointF(0, 2))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_progress.setDuration(300);
    m_progress.setEasingCurve(QEasingCurve::OutCubic);
    m_progress.setStartValue(0.0);
    // Both ends start at 0, so slideTo() finds the toast resting hidden until a text arrives.
    m_progress.setEndValue(0.0);
    connect(&m_progress, &QVariantAnimation::valueChanged, this, &ToastView::place);
    // The animation also finishes after sliding up, so the widget is hidden only when the value
    // has come to rest at 0.
    connect(&m_progress, &QVariantAnimation::finished, this, [this] {
        if (m_progress.currentValue().toDouble() == 0)
            hide();
    });
    connect(&AppState::shared(), &AppState::toastChanged, this, &ToastView::followToast);
    host.installEventFilter(this);
    // Picks up a toast set before this view was connected.
    followToast();
}

bool ToastView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastView::followToast()
{
    const std::optional<QString> toast = AppState::shared().toast();
    // When the toast is cleared the old text is kept, because the capsule still shows it while
    // fading out.
    if (toast) {
        m_label.text = *toast;
        show();
        raise();
        // A new text can change the capsule's width while slideTo() has nothing to animate, so the
        // position is computed here as well.
        place();
    }
    slideTo(toast ? 1 : 0);
}

void ToastView::slideTo(double progress)
{
    const double current = m_progress.currentValue().toDouble();
    // Nothing to do when the slide already heads for this value or rests there; restarting would
    // stretch the slide.
    if (m_progress.endValue().toDouble() == progress &&
        (m_progress.state() == QAbstractAnimation::Running || current == progress))
        return;
    m_progress.stop();
    // Starting from the current value avoids a jump: a toast cleared at 0.5 fades from 0.5 instead
    // of from 1.
    m_progress.setStartValue(current);
    m_progress.setEndValue(progress);
    m_progress.start();
}

void ToastView::place()
{
    const auto* host = parentWidget();
    const QSize size =
        m_label.sizeHint().grownBy(QMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin));
    const double progress = m_progress.currentValue().toDouble();
    // With a host 600 high and a label 40 high, the widget is 64 high and its top is 520, so the
    // capsule ends at 572, 28 above the edge. At progress 0 the top is 600, just outside the host;
    // at 0.5 it is 560.
    const int shownTop = host->height() - liftAboveEdge - size.height() + shadowMargin;
    const int top = shownTop + int((1 - progress) * (host->height() - shownTop));
    setGeometry(QRect(QPoint((host->width() - size.width()) / 2, top), size));
    update();
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress.currentValue().toDouble());
    const QRect capsule =
        rect().marginsRemoved(QMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin));
    QPainterPath shape;
    // A radius of half the height makes the ends full half circles.
    shape.addRoundedRect(QRectF(capsule), capsule.height() / 2.0, capsule.height() / 2.0);
    m_shadow.paint(painter, shape);
    m_label.paint(painter, capsule, palette());
}

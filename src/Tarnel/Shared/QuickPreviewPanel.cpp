/*
 * Lays out a frameless, focusless window around one content widget. setContent decides between
 * shadow and mask and stores the margins and the shifted outline; positionFor and paintEvent only
 * use what it stored, so positions are right only after it has run.
 */
#include "QuickPreviewPanel.h"

#include "Tarnel/Platform/CompositingManager.h"

#include <QPainter>
#include <QRegion>
#include <cmath>

namespace {

const QColor shadowColour(0, 0, 0, 64);
constexpr double shadowRadius = 12;
constexpr QPointF shadowOffset(0, 4);

// How far the shadow reaches beyond the content's own rectangle on each side.
QMargins marginsAround(const QRectF& shadow, const QSize& content)
{
    // Rounded up so that no fraction of the shadow is clipped, and zero on a side it does not
    // pass. A shadow from (-12, -8) to (212, 116) around content of 200 by 100 gives 12, 8, 12 and
    // 16.
    return {std::max(0, int(std::ceil(-shadow.left()))), std::max(0, int(std::ceil(-shadow.top()))),
            std::max(0, int(std::ceil(shadow.right() - content.width()))),
            std::max(0, int(std::ceil(shadow.bottom() - content.height())))};
}

} // namespace

QuickPreviewPanel::QuickPreviewPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      m_shadow(shadowColour, shadowRadius, shadowOffset)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt shows tooltips only in the active window, which a panel never is.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void QuickPreviewPanel::setContent(QWidget* content, const QPainterPath& outline)
{
    m_content = content;
    content->setParent(this);
    if (CompositingManager::shared().isRunning()) {
        m_margins = marginsAround(m_shadow.extent(outline), content->size());
        m_shadowedOutline = outline.translated(m_margins.left(), m_margins.top());
        // A mask left by an earlier call would cut the shadow off.
        clearMask();
    } else {
        m_margins = QMargins();
        m_shadowedOutline = QPainterPath();
        // A window mask has whole pixels only, so the curve is flattened to a polygon with integer
        // points.
        setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
    }
    content->move(m_margins.left(), m_margins.top());
    resize(content->size().grownBy(m_margins));
}

QPoint QuickPreviewPanel::positionFor(QPoint contentPosition) const
{
    return contentPosition - QPoint(m_margins.left(), m_margins.top());
}

void QuickPreviewPanel::paintEvent(QPaintEvent*)
{
    // Empty when the last setContent found no compositing manager, and before the first call.
    if (m_shadowedOutline.isEmpty())
        return;
    QPainter painter(this);
    m_shadow.paint(painter, m_shadowedOutline);
}

#pragma once

// The floating panel in which the quick preview, the message panel and the HUD are shown: it never
// takes the focus and stays above other windows, and still shows its tooltips. Captures leave every
// window of this class out.
//
// Its one content view has a visible shape (a rounded card, a capsule) with a soft shadow under it.
// The shadow needs a compositing manager: without one the translucent pixels around the shape would
// show black, so the panel then has no shadow and its window is cut to the shape instead. Each panel
// asks once, when its content is set, right before it is shown.

#include "Tarnel/Shared/DropShadow.h"

#include <QMargins>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QuickPreviewPanel : public QWidget
{
    Q_OBJECT

public:
    QuickPreviewPanel();

    // Takes `content`, already at its size, as the panel's only view; `outline` is its visible shape
    // in its own coordinates. Sizes the panel: the content plus the shadow's margin while a
    // compositing manager runs, else the content alone, cut to the outline.
    void setContent(QWidget* content, const QPainterPath& outline);
    QWidget* content() const { return m_content; }
    // The transparent margin around the content in which the shadow lies; none without a
    // compositing manager.
    QMargins shadowMargins() const { return m_margins; }
    // Where the panel goes for its content's top-left corner to lie at `contentPosition`: placement
    // is about the visible shape, the shadow's margin lies outside it.
    QPoint positionFor(QPoint contentPosition) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_content;
    // The content's outline in the panel's coordinates, while it has a shadow.
    QPainterPath m_shadowedOutline;
    QMargins m_margins;
    DropShadow m_shadow;
};

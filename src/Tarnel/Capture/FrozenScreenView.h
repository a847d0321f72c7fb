#pragma once

// What the area selection and the window picker share: a full-screen view over a frozen image of
// one screen, in that screen's points (origin at its top-left corner, y down).
//
// The image is what the screen showed when the capture began, so the view is opaque and paints it
// first: a translucent window over the live screen would need a compositing manager. Given no
// image, the view is transparent where it paints nothing, for a grabber that can leave the overlay
// out of the grab that follows it. The image is shared rather than copied (a pixmap would be a copy,
// and on the raster engine draws no faster) and is drawn one exposed rectangle at a time, so that a
// pointer move repaints only the few small areas it changed even on a 5K screen. The image is never
// given a device pixel ratio: that would copy it.
//
// The view takes the keyboard focus when shown and turns Esc into onCancel. Every outcome is
// reported at most once: the coordinator's own Esc handling may already have cancelled.

#include <QImage>
#include <QWidget>
#include <functional>

class FrozenScreenView : public QWidget
{
    Q_OBJECT

public:
    // Called once when the view ends without a result.
    std::function<void()> onCancel;

    // Made without a frozen image: its window must be translucent to show the screen beneath.
    bool isOverLiveScreen() const { return m_frozenScreen.isNull(); }
    const QImage& frozenScreen() const { return m_frozenScreen; }
    // The opacity of the black that dims the screen outside whatever the view picks out.
    qreal dimming() const { return m_dimming; }

protected:
    // The image's pixel size is the view's size in points times the screen's scale.
    FrozenScreenView(const QImage& frozenScreen, qreal dimming, QWidget* parent);

    // Paints each exposed rectangle on its own: the frozen screen, then paintOver() clipped to it.
    // Then paintOnTop() once, clipped to the whole exposed region.
    void paintEvent(QPaintEvent* event) override;
    // What covers large parts of the screen (dimming, outlines): cheap to clip to one rectangle.
    virtual void paintOver(QPainter& painter, const QRect& area) const = 0;
    // Small marks drawn above everything, such as labels.
    virtual void paintOnTop(QPainter& painter) const = 0;

    // Runs `report` unless an outcome was reported already.
    void end(const std::function<void()>& report);
    void cancel();

    // A press turns into a drag once the pointer is this far from it.
    static bool isDrag(const QPointF& pressedAt, const QPointF& position);
    // The whole pixels a rectangle touches; none for the null rectangle.
    static QRegion pixelsTouched(const QRectF& rect);
    // A line of the given width centred on the rectangle's edge, with square corners.
    static void paintOutline(QPainter& painter, const QRectF& rect, qreal width, const QColor& color);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void paintBackdrop(QPainter& painter, const QRect& area) const;

    QImage m_frozenScreen;
    qreal m_dimming;
    bool m_ended = false;
};

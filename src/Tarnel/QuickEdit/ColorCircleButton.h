#pragma once

// A colour as a filled circle with a rim, as a button that takes clicks only inside the circle:
// the markup toolbar's colour button and the swatches of its colour popover.

#include "QuilloryCore/RGBA.h"

#include <QAbstractButton>
#include <QPen>

class ColorCircleButton final : public QAbstractButton
{
    Q_OBJECT

public:
    ColorCircleButton(const RGBA& colour, int frameSide, int circleSide, const QPen& rim,
                      QWidget* parent = nullptr);

    const RGBA& colour() const { return m_colour; }
    void setColour(const RGBA& colour);

    QSize sizeHint() const override { return {m_frameSide, m_frameSide}; }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF circleRect() const;

    RGBA m_colour;
    const int m_frameSide;
    const int m_circleSide;
    const QPen m_rim;
};

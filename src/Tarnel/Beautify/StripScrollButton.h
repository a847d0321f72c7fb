#pragma once

// The small round arrow at an edge of a sideways-scrolling row where items lie beyond it: it shows
// that the row goes on, and a click scrolls that way. A chevron on a disc of the regular material,
// so it reads over any item or backing. Like the items, Tab reaches it and a click leaves the focus
// where it was.

#include <QAbstractButton>

class StripScrollButton final : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Direction
    {
        Back,
        Forward,
    };

    static constexpr int side = 22;

    explicit StripScrollButton(Direction direction, QWidget* parent = nullptr);

    Direction direction() const { return m_direction; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction m_direction;
};

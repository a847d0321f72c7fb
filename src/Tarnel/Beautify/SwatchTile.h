#pragma once

// One tile of the backgrounds section: a 36-pixel rounded square (a circle when round) with 4
// pixels of room around it, holding what its painter draws, clipped to the shape. Checked, it shows
// as selected: outlined in the accent colour. The tooltip is also the accessible name; Tab reaches the tile
// and Space presses it, and keyboard focus shows as a ring around the shape.

#include <QAbstractButton>
#include <functional>

class SwatchTile final : public QAbstractButton
{
    Q_OBJECT

public:
    // Paints the content into the tile's shape; the painter is clipped to it.
    using Painter = std::function<void(QPainter& painter, const QRectF& shape)>;

    static constexpr int shapeSide = 36;
    static constexpr int padding = 4;

    SwatchTile(bool round, const QString& help, Painter content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_round;
    Painter m_content;
};

#pragma once

// A tile that previews a look: a rounded picture box (88 × 60 in the full form, 92 × 62 compact)
// with its caption on one line below. The picture is fitted inside the box with a small inset, or
// fills the whole box; while there is none yet a spinner turns in its place. Checked, the tile shows
// as selected (accent outline and caption). The caption is the accessible name; the whole tile takes
// clicks, Tab reaches it and Space presses it.

#include <QAbstractButton>
#include <QPixmap>
#include <functional>

class PreviewTile final : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Fill
    {
        // Inside the box, 4 pixels in, its proportions kept.
        Fit,
        // Over the whole box, its middle shown.
        Cover,
    };

    // `picture` is asked at every paint; a null pixmap means it is not there yet.
    PreviewTile(const QString& caption, bool compact, Fill fill, std::function<QPixmap()> picture,
                QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QSize boxSize(bool compact);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintPicture(QPainter& painter, const QRectF& box, const QPixmap& picture) const;

    QSize m_box;
    Fill m_fill;
    std::function<QPixmap()> m_picture;
};

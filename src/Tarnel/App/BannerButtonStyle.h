#pragma once

// The buttons of the permission banner, which draw themselves whatever the desktop's style: a
// rounded rectangle of black behind a 12-pixel semibold label, white on strong black when prominent,
// dark on faint black otherwise, darker while pressed. The whole rounded rectangle, and nothing
// outside it, takes clicks.

#include <QAbstractButton>

class BannerButtonStyle final : public QAbstractButton
{
    Q_OBJECT

public:
    BannerButtonStyle(const QString& text, bool prominent, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QPainterPath shape() const;

    bool m_prominent;
};

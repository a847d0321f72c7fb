#pragma once

// The HUD's content: a symbol and one line of text on a translucent capsule, inside a transparent
// margin of 10 pixels. It takes exactly its fitting size.

#include <QIcon>
#include <QPainterPath>
#include <QString>
#include <QWidget>

class HUDView : public QWidget
{
public:
    HUDView(const QString& text, const QString& symbol, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // The capsule's shape, inside the margin, in the view's own coordinates.
    QPainterPath outline() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect capsuleRect() const;

    QString m_text;
    QIcon m_icon;
};

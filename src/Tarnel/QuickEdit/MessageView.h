#pragma once

// The message panel's content: a warning symbol and the message on a translucent rounded backing,
// at most 360 pixels wide, longer text wrapping onto more lines. Hovering it is reported like
// hovering the preview card.

#include <QIcon>
#include <QPainterPath>
#include <QString>
#include <QWidget>
#include <functional>

class MessageView : public QWidget
{
public:
    explicit MessageView(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // The rounded backing's shape, in the view's own coordinates.
    QPainterPath outline() const;
    // Told true when the pointer enters and false when it leaves.
    std::function<void(bool)> onHover;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect textRect(int textWidth) const;
    int textWidth() const;

    QString m_text;
    QIcon m_icon;
};

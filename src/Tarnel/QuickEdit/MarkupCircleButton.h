#pragma once

// A symbol button of the markup toolbar that takes clicks only inside its circle: selected, the
// circle is filled with the accent colour at 25 % and the symbol is in the accent colour; accented,
// only the symbol is. Otherwise the symbol is in the primary colour on nothing.

#include <QAbstractButton>
#include <QIcon>

class MarkupCircleButton final : public QAbstractButton
{
    Q_OBJECT

public:
    MarkupCircleButton(const QString& symbol, const QString& help, QSize frame, int symbolSide,
                       QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isAccented() const { return m_accented; }
    void setAccented(bool accented);

    QSize sizeHint() const override { return m_frame; }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF circleRect() const;

    const QIcon m_plainIcon;
    const QIcon m_accentIcon;
    const QSize m_frame;
    const int m_symbolSide;
    bool m_selected = false;
    bool m_accented = false;
};

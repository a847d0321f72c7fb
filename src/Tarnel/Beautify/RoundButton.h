#pragma once

// The inspector's round button: a symbol on a filled circle, with its title on one line below it.
// Checked, it shows as selected: the circle tinted with the accent colour and symbol and title in
// it. It is as wide as its label width, or wider where its title needs more in either weight. The
// whole rectangle takes clicks, not only the circle. Tab reaches it, Space presses it, and keyboard
// focus shows as a ring inside the circle. Without a label width it is the circle alone; the title
// then serves only as tooltip and accessible name, as it always does.

#include <QAbstractButton>
#include <optional>

class RoundButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int circleSide = 34;

    RoundButton(const QString& symbol, const QString& title, std::optional<int> labelWidth,
                QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The title's font, bolder on the selected button.
    static QFont titleFont(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF circleRect() const;

    QString m_symbol;
    std::optional<int> m_labelWidth;
};

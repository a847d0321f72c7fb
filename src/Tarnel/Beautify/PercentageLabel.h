#pragma once

// A whole percentage ("27%") right-aligned in a fixed width, with every digit in a cell as wide as
// the widest digit, so the number does not shift while it changes (Qt 6.4 has no switch for
// tabular figures).

#include <QWidget>

class PercentageLabel final : public QWidget
{
    Q_OBJECT

public:
    PercentageLabel(const QFont& font, int width, QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
    int m_width;
};

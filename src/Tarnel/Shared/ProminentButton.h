#pragma once

// The window's prominent button, the one that stands for its main action: a push button filled with
// the accent colour, its semibold title in the colour drawn on the accent. It is the default button
// of its window, so Return presses it wherever a dialog would. The title keeps Qt's "&&" for a
// literal ampersand. GUI thread only.

#include <QPushButton>

class ProminentButton final : public QPushButton
{
    Q_OBJECT

public:
    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

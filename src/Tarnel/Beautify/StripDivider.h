#pragma once

// A thin vertical line between groups of a compact row, with room on either side.

#include <QWidget>

class StripDivider final : public QWidget
{
    Q_OBJECT

public:
    StripDivider(int height, int padding, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

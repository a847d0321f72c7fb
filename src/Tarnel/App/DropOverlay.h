#pragma once

// What the main window shows while images are dragged over it: a dashed frame in the accent colour
// over a faint accent fill, 8 px inside the window, with "Drop to import" in its middle. It ignores
// the mouse, so the drop still reaches the window. GUI thread only.

#include "Tarnel/App/CapsuleLabel.h"

#include <QWidget>

class DropOverlay final : public QWidget
{
    Q_OBJECT

public:
    // Lies over `host`, following its size; hidden until shown.
    explicit DropOverlay(QWidget& host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CapsuleLabel m_label;
};

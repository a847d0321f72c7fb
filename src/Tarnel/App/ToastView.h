#pragma once

// The main window's toast: the text AppState's toast holds, with a check mark, on a capsule at the
// bottom centre of the window, 28 px above its edge. It slides up while fading in, slides down
// while fading out, and a new text replaces the one shown in place. How long a text stays is
// AppState's business. It ignores the mouse. GUI thread only.

#include "Tarnel/App/CapsuleLabel.h"
#include "Tarnel/Shared/DropShadow.h"

#include <QVariantAnimation>
#include <QWidget>

class ToastView final : public QWidget
{
    Q_OBJECT

public:
    // Lies over `host`, following its size.
    explicit ToastView(QWidget& host);

    QString text() const { return m_label.text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followToast();
    void slideTo(double progress);
    void place();

    CapsuleLabel m_label;
    DropShadow m_shadow;
    // 0 hidden below the edge, 1 fully shown.
    QVariantAnimation m_progress;
};

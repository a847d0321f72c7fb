#pragma once

// Pictures of the outgoing and incoming pages over a page area while one replaces the other: the
// outgoing one leaves towards the leading edge fading out, the incoming one comes from the trailing
// edge fading in, over 350 ms; then it hides and the live page shows. GUI thread only.

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

class PageTransition final : public QWidget
{
    Q_OBJECT

public:
    explicit PageTransition(QWidget* parent);

    // Runs over `area` (the parent's coordinates).
    void run(const QPixmap& outgoing, const QPixmap& incoming, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
    QPixmap m_outgoing;
    QPixmap m_incoming;
};

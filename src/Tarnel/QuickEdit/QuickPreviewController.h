#pragma once

// The floating card shown after a capture, and the message panel through which the capture flow
// reports its errors: one panel at a time, in the bottom-right corner of the capture's screen. It
// rises and fades in, and leaves by itself 3 s after it appeared or after the pointer last left it;
// while the pointer rests on it, it stays.
//
// The card offers Edit (the quick editor; also a double click on the picture), Copy (confirmed by
// the HUD), show in the library, Close, and dragging the picture file into another application.
// Lives for the whole process; GUI thread only.

#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Shared/QuickPreviewPanel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QPainterPath;
class QWidget;

class QuickPreviewController final : public QObject, public QuickPreview
{
public:
    static QuickPreviewController& shared();

    void show(Screenshot& screenshot, const QImage& image, QScreen* screen, const QString& caption) override;
    void showMessage(const QString& text, QScreen* screen) override;
    void dismiss(bool animated) override;

    // The card or message on screen; null when none, also while the last one fades out.
    QuickPreviewPanel* panel() const { return m_panel; }
    // The pointer is over the card or message.
    bool isHovering() const { return m_isHovering; }

private:
    QuickPreviewController();

    std::function<void(bool)> hoverHandler(QuickPreviewPanel* panel);
    // Places the view's panel in the screen's bottom-right corner, lets it rise into place and starts
    // the timer.
    void present(QuickPreviewPanel& panel, QWidget* view, const QPainterPath& outline, QScreen* screen);
    void scheduleDismiss();
    void setHovering(bool hovering);
    // `picture`: the capture the card shows, which the screenshot's file holds.
    void edit(Screenshot* screenshot, const QImage& picture);
    void copy(const Screenshot* screenshot, QScreen* screen);
    void showInLibrary(const Screenshot* screenshot);

    QPointer<QuickPreviewPanel> m_panel;
    // Single-shot, named "dismissTimer": leaving the panel restarts the full 3 s.
    QTimer m_dismissTimer;
    bool m_isHovering = false;
};

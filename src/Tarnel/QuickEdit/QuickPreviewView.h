#pragma once

// The preview card of a fresh capture: its picture, the Edit, Copy and show-in-library buttons, the
// caption, and a close button in the top-left corner that shows only while the pointer is over the
// card. 300 pixels wide; its actions are the owner's. A drag out of the picture counts as the
// pointer resting on the card until it ends, wherever the pointer goes meanwhile.

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QWidget>
#include <functional>

class PreviewThumbnail;
class QToolButton;

class QuickPreviewView : public QWidget
{
public:
    struct Actions
    {
        std::function<void()> onEdit;
        std::function<void()> onCopy;
        std::function<void()> onOpenInLibrary;
        std::function<void()> onClose;
        // Told true when the pointer enters the card and false when it leaves.
        std::function<void(bool)> onHover;
    };

    QuickPreviewView(const QImage& image, const QString& filePath, const QString& caption, Actions actions,
                     QWidget* parent = nullptr);

    // The card's rounded shape, in its own coordinates.
    QPainterPath outline() const;
    bool hovering() const { return m_hovering; }
    PreviewThumbnail& thumbnail() const { return *m_thumbnail; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* makeButtonRow();
    void setHovering(bool hovering);
    void setDragging(bool dragging);

    Actions m_actions;
    PreviewThumbnail* m_thumbnail;
    QToolButton* m_closeButton;
    bool m_hovering = false;
    bool m_dragging = false;
};

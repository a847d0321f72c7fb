#pragma once

// The preview card's picture: the captured image fitted into at most 276 × 180 pixels with rounded
// corners. A double click asks to edit it; dragging it hands the picture file to whichever
// application it is dropped on. The panel it lies on is held while the drag runs: the drag's own
// event loop runs until the button is released, and the panel must not be released inside it.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QMimeData;

class PreviewThumbnail : public QWidget
{
public:
    PreviewThumbnail(const QImage& image, const QString& filePath, QWidget* parent = nullptr);

    std::function<void()> onDoubleClick;
    // Told true when a drag out of the picture starts and false when it has ended.
    std::function<void(bool)> onDragging;

    // What a drag carries: the picture file's URL, or nothing when the file is gone.
    std::unique_ptr<QMimeData> dragContents() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void startDrag();

    QImage m_image;
    QString m_filePath;
    QPoint m_pressPosition;
};

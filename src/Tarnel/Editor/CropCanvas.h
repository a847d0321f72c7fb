#pragma once

// The picture area of the crop sheet: the turned picture fitted into the widget inset by 24
// points, on the under-page shade, with the crop box over it (dimming outside it, thirds, border,
// corner marks). Presses anywhere in the widget, also outside the picture, may grab a handle; a
// drag always applies its translation since the press to the crop as it was at the press, so
// rounding does not build up, and a press off every handle leaves the whole drag idle.
//
// The preview is shown from a pixmap pre-scaled to the fitted size, made once when an image
// arrives and again when the fitted size changes, so a drag repaints without scaling anything. The
// sheet's render scales its image on its worker already (scaledPreview), so that an arriving
// preview costs the GUI thread only the pixmap. Without a preview a small spinner stands in. GUI
// thread only, except scaledPreview.

#include "QuilloryCore/Look/CropAspect.h"
#include "QuilloryCore/Look/CropBox.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <optional>

class CropCanvas final : public QWidget
{
    Q_OBJECT

public:
    explicit CropCanvas(QWidget* parent = nullptr);

    // The picture as shown, turned; its aspect also converts the locked ratio.
    void setPictureSize(const QSizeF& turnedSize);
    void setCrop(const QRectF& crop);
    void setAspect(CropAspect aspect);
    // The preview of the turned picture, or none while it is being rendered; `scaled`, when it has
    // previewPixels(), is that preview made by scaledPreview and spares the scaling here.
    void setPreview(const std::optional<QImage>& preview, const QImage& scaled = QImage());

    // The size in device pixels the preview is drawn at: the fitted rectangle's.
    QSize previewPixels() const;
    // The preview at that size, in the format the screen draws fastest. Safe on any thread.
    static QImage scaledPreview(const QImage& preview, const QSize& pixels);

    QRectF crop() const { return m_crop; }
    // The preview shown; null while the spinner stands in.
    const QImage& preview() const { return m_preview; }
    // Where the picture lies, in the widget's coordinates.
    QRectF fittedRect() const;

Q_SIGNALS:
    // A drag changed the crop.
    void cropDragged(const QRectF& crop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scalePreview(const QImage& scaled = QImage());
    void paintOverlay(QPainter& painter, const QRectF& fitted, const QRectF& box) const;

    struct DragStart
    {
        QPointF pressedAt;
        QRectF crop;
        CropBox::Handle handle;
    };

    QSizeF m_pictureSize;
    QRectF m_crop = CropBox::full();
    CropAspect m_aspect = CropAspect::Free;
    QImage m_preview;
    // The preview at the fitted size, in device pixels.
    QPixmap m_scaledPreview;
    // Empty between drags and during a drag that grabbed nothing.
    std::optional<DragStart> m_dragStart;
};

#include "ClipboardService.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

ClipboardService& ClipboardService::shared()
{
    static ClipboardService service;
    return service;
}

// Each copy is one replacement, not a clear and then a write: a clipboard manager that restores an
// emptied clipboard could otherwise put the old content back over the image.

void ClipboardService::copy(const QImage& image) const
{
    QGuiApplication::clipboard()->setImage(image);
}

void ClipboardService::copy(const QImage& image, const QByteArray& pngBytes) const
{
    if (pngBytes.isEmpty())
        return copy(image);
    auto* content = new QMimeData;
    content->setImageData(image);
    // Qt answers "image/png" with these bytes and encodes the image only for the other image
    // formats it offers.
    content->setData(QStringLiteral("image/png"), pngBytes);
    QGuiApplication::clipboard()->setMimeData(content);
}

bool ClipboardService::copyPictureFile(const QString& path) const
{
    QFile picture(path);
    if (!picture.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = picture.readAll();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return false;
    // Library pictures are PNG files; any other kind of file is encoded by the clipboard.
    copy(image, bytes.startsWith("\x89PNG\r\n\x1a\n") ? bytes : QByteArray());
    return true;
}

#include "ClipboardService.h"

#include "Tarnel/Storage/PngMimeData.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <optional>

namespace {

// A picture file read for the clipboard: its image and, for a PNG file, its own bytes.
struct Picture
{
    QImage image;
    QByteArray pngBytes;
};

std::optional<Picture> readPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    // Library pictures are PNG files; any other kind of file is encoded by the clipboard.
    return Picture{std::move(image), bytes.startsWith("\x89PNG\r\n\x1a\n") ? bytes : QByteArray()};
}

QMimeData* imageContent(const QImage& image, const QByteArray& pngBytes)
{
    if (!pngBytes.isEmpty())
        return new PngMimeData(pngBytes);
    auto* content = new QMimeData;
    content->setImageData(image);
    return content;
}

QByteArray gnomeCopiedFiles(const QList<QUrl>& urls)
{
    QByteArray list = "copy";
    for (const QUrl& url : urls)
        list += '\n' + url.toEncoded();
    return list;
}

} // namespace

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
    QGuiApplication::clipboard()->setMimeData(imageContent(image, pngBytes));
}

bool ClipboardService::copyPictureFile(const QString& path) const
{
    const std::optional<Picture> picture = readPicture(path);
    if (picture)
        copy(picture->image, picture->pngBytes);
    return picture.has_value();
}

int ClipboardService::copyFiles(const QStringList& paths) const
{
    QList<QUrl> urls;
    std::optional<Picture> first;
    for (const QString& path : paths) {
        std::optional<Picture> picture = readPicture(path);
        if (!picture)
            continue;
        urls << QUrl::fromLocalFile(path);
        if (!first)
            first = std::move(picture);
    }
    if (!first)
        return 0;
    if (urls.size() == 1) {
        copy(first->image, first->pngBytes);
        return 1;
    }
    QMimeData* content = imageContent(first->image, first->pngBytes);
    content->setUrls(urls);
    content->setData(QStringLiteral("x-special/gnome-copied-files"), gnomeCopiedFiles(urls));
    QGuiApplication::clipboard()->setMimeData(content);
    return int(urls.size());
}

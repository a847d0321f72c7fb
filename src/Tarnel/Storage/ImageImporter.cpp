#include "ImageImporter.h"

#include "ImageFileReader.h"
#include "ImportLimits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentMap>
#include <variant>

namespace ImageImporter {
namespace {

struct LocalFile
{
    QString path;
};

// One image to read: a file, encoded bytes from another application, or an image set in this
// process.
using ImageSource = std::variant<LocalFile, QByteArray, QImage>;

std::optional<QImage> readSource(const ImageSource& source)
{
    if (const auto* file = std::get_if<LocalFile>(&source))
        return ImageFileReader::read(file->path);
    if (const auto* data = std::get_if<QByteArray>(&source))
        return ImageFileReader::decode(*data);
    const QImage& image = std::get<QImage>(source);
    if (image.isNull() || !ImportLimits::fits(image.size()))
        return std::nullopt;
    return image;
}

std::vector<QImage> loaded(const QList<std::optional<QImage>>& results)
{
    std::vector<QImage> images;
    for (const std::optional<QImage>& image : results) {
        if (image)
            images.push_back(*image);
    }
    return images;
}

std::vector<QImage> readAll(const QStringList& paths)
{
    QList<std::optional<QImage>> results;
    for (const QString& path : paths)
        results.append(ImageFileReader::read(path));
    return loaded(results);
}

// Files a file manager copied: "copy" or "cut", then one URL a line.
QList<QUrl> gnomeCopiedFiles(const QMimeData& data)
{
    const QList<QByteArray> lines = data.data(QStringLiteral("x-special/gnome-copied-files")).split('\n');
    QList<QUrl> urls;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (!line.isEmpty())
            urls.append(QUrl::fromEncoded(line));
    }
    return urls;
}

// Each file once, in order: file managers offer the same files as a URL list and a GNOME list.
QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !paths.contains(url.toLocalFile()))
            paths.append(url.toLocalFile());
    }
    return paths;
}

QStringList localFiles(const QMimeData& data)
{
    return localFiles(data.urls() + gnomeCopiedFiles(data));
}

bool isImageFile(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && QMimeDatabase().mimeTypeForFile(file).name().startsWith(u"image/");
}

// The bytes of the first image type Qt reads, as another application offers them; else an image
// set in this process.
std::optional<ImageSource> imageData(const QMimeData& data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : data.formats()) {
        if (format.startsWith(u"image/") && readable.contains(format.toLatin1()))
            return data.data(format);
    }
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return std::nullopt;
    return image;
}

QList<ImageSource> dropSources(const QMimeData& drop)
{
    QList<ImageSource> sources;
    for (const QString& path : localFiles(drop))
        sources.append(LocalFile{path});
    if (sources.isEmpty()) {
        if (std::optional<ImageSource> data = imageData(drop))
            sources.append(*data);
    }
    return sources;
}

} // namespace

std::vector<QImage> images(const QMimeData& clipboard)
{
    QStringList imageFiles = localFiles(clipboard);
    imageFiles.removeIf([](const QString& path) { return !isImageFile(path); });
    if (std::vector<QImage> fromFiles = readAll(imageFiles); !fromFiles.empty())
        return fromFiles;
    if (const std::optional<ImageSource> data = imageData(clipboard)) {
        if (std::optional<QImage> image = readSource(*data))
            return {*image};
    }
    return {};
}

std::vector<QImage> images(const QList<QUrl>& fileUrls)
{
    return readAll(localFiles(fileUrls));
}

std::optional<QImage> normalized(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QImage result = image;
    result.setDevicePixelRatio(1);
    return result;
}

void load(const QMimeData& drop, std::function<void(std::vector<QImage>)> completion)
{
    // Results keep the order of the sources, whichever finishes first; the completion is queued so
    // that it never runs before load() has returned.
    QtConcurrent::mapped(dropSources(drop), &readSource)
        .then([completion](const QFuture<std::optional<QImage>>& done) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [completion, images = loaded(done.results())] { completion(images); }, Qt::QueuedConnection);
        });
}

} // namespace ImageImporter

#include "ImageImporter.h"

#include "ImageFileReader.h"
#include "ImportLimits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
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

// What the clipboard offers, read on the GUI thread (the clipboard lives there): its image files, by
// type, and its image data.
struct ClipboardOffer
{
    QStringList imageFiles;
    std::optional<ImageSource> data;

    explicit ClipboardOffer(const QMimeData& clipboard) : imageFiles(localFiles(clipboard)), data(imageData(clipboard))
    {
        imageFiles.removeIf([](const QString& path) { return !isImageFile(path); });
    }

    bool isEmpty() const { return imageFiles.isEmpty() && !data; }

    // On any thread: the files that load, else the data.
    std::vector<QImage> read() const
    {
        if (std::vector<QImage> fromFiles = readAll(imageFiles); !fromFiles.empty())
            return fromFiles;
        if (data) {
            if (std::optional<QImage> image = readSource(*data))
                return {*image};
        }
        return {};
    }
};

// Reads run on threads of their own, as many as the files of a few drops: a read mostly waits (on
// the disk, or on the program that renders a PDF page for up to its time limit), and one that waits
// long must hold back neither the other files nor later imports. Never destroyed, like the global
// pool, so that no read outlives it at exit.
QThreadPool* readPool()
{
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        constexpr int maxReads = 64;
        threads->setMaxThreadCount(maxReads);
        return threads;
    }();
    return pool;
}

// The completion is queued so that it never runs before the caller has returned.
void deliverOnGuiThread(QFuture<std::vector<QImage>> images, std::function<void(std::vector<QImage>)> completion)
{
    images.then([completion](std::vector<QImage> loaded) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [completion, loaded = std::move(loaded)] { completion(loaded); },
            Qt::QueuedConnection);
    });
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
    return ClipboardOffer(clipboard).read();
}

bool loadClipboard(const QMimeData& clipboard, std::function<void(std::vector<QImage>)> completion)
{
    ClipboardOffer offer(clipboard);
    if (offer.isEmpty())
        return false;
    deliverOnGuiThread(QtConcurrent::run(readPool(), [offer = std::move(offer)] { return offer.read(); }),
                       std::move(completion));
    return true;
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
    // Results keep the order of the sources, whichever finishes first.
    deliverOnGuiThread(
        QtConcurrent::mapped(readPool(), dropSources(drop), &readSource)
            .then([](const QFuture<std::optional<QImage>>& done) { return loaded(done.results()); }),
        std::move(completion));
}

void waitForReads()
{
    readPool()->waitForDone();
}

} // namespace ImageImporter

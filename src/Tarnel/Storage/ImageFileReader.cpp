#include "ImageFileReader.h"

#include "HeifReader.h"
#include "ImportLimits.h"
#include "JpegDecodeCheck.h"
#include "LibraryLog.h"
#include "PdfReader.h"
#include "PngDecoder.h"
#include "Tarnel/Storage/ImageDataCheck.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <functional>
#include <new>

namespace ImageFileReader {
namespace {

// Qt refuses to decode more than 128 MB by default, so a valid 8192 × 8192 picture would fail.
// The limit becomes what the largest image within ImportLimits needs at four bytes a pixel. It is
// process-wide in Qt, so it is set once.
void raiseAllocationLimitOnce()
{
    static const bool raised = [] {
        constexpr qint64 bytesPerMegabyte = 1024 * 1024;
        QImageReader::setAllocationLimit(int(Platform::maxBitmapPixels * 4 / bytesPerMegabyte));
        return true;
    }();
    Q_UNUSED(raised);
}

// The images of an animation are its frames, whose first is the picture; the images of other
// files (pages of a TIFF, sizes of an icon) are alternatives, of which the widest is taken.
bool jumpToWidestImage(QImageReader& reader)
{
    const int count = reader.imageCount();
    if (reader.supportsAnimation() || count < 2)
        return true;
    int widest = 0;
    int widestWidth = -1;
    for (int index = 0; index < count; ++index) {
        if (reader.jumpToImage(index) && reader.size().width() > widestWidth) {
            widest = index;
            widestWidth = reader.size().width();
        }
    }
    return reader.jumpToImage(widest);
}

std::optional<QImage> readWith(QImageReader& reader, const ImageDataCheck::Findings& findings)
{
    raiseAllocationLimitOnce();
    reader.setAutoTransform(true);
    if (!jumpToWidestImage(reader))
        return std::nullopt;
    const QSize announced = reader.size();
    if (announced.isValid() &&
        (!ImportLimits::fits(announced) || !ImportLimits::fitsDecoder(announced, findings.decoderBytes))) {
        qCInfo(lcLibrary) << "Refused an image of" << announced << "pixels: over the import limits";
        return std::nullopt;
    }
    if (findings.jpeg && (!announced.isValid() || !JpegDecodeCheck::hasAllItsData(*reader.device()))) {
        qCInfo(lcLibrary) << "Refused a JPEG whose decoder ran out of data";
        return std::nullopt;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qCInfo(lcLibrary) << "Could not read an image:" << reader.errorString();
        return std::nullopt;
    }
    if (!ImportLimits::fits(image.size()))
        return std::nullopt;
    return image;
}

// The data is examined first, so that it is looked at before a reader fills what is missing, and
// decoded from the device, never read whole except by PngDecoder, within its memory budget. The
// format, when given, is the file name's suffix, which Qt's readers take as a hint.
std::optional<QImage> decodeChecked(QIODevice& device, const QByteArray& format = {})
{
    const ImageDataCheck::Findings findings = ImageDataCheck::examine(device);
    if (!findings.complete) {
        qCInfo(lcLibrary) << "Refused an image whose data ends early";
        return std::nullopt;
    }
    if (findings.excessiveSegments) {
        qCInfo(lcLibrary) << "Refused a JPEG of more segments or metadata than the import limits";
        return std::nullopt;
    }
    if (!device.seek(0))
        return std::nullopt;
    if (findings.png) {
        if (std::optional<QImage> image = PngDecoder::read(device))
            return image;
        if (!device.seek(0))
            return std::nullopt;
    }
    QImageReader reader(&device, format);
    return readWith(reader, findings);
}

std::optional<QImage> readFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    if (file.size() > ImportLimits::maxFileBytes) {
        qCInfo(lcLibrary) << "Refused a file of" << file.size() << "bytes: over the import limits";
        return std::nullopt;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    if (type.inherits(QStringLiteral("application/pdf")))
        return PdfReader::readFirstPage(path);
    if (type.inherits(QStringLiteral("image/heif")))
        return HeifReader::read(path);
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeChecked(input, file.suffix().toLower().toLatin1());
}

// A picture that memory cannot hold is refused like any other that does not load: whoever reads
// many files goes on with the next.
std::optional<QImage> refusingWhatMemoryCannotHold(const std::function<std::optional<QImage>()>& read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        qCInfo(lcLibrary) << "Refused an image that memory could not hold";
        return std::nullopt;
    }
}

} // namespace

std::optional<QImage> read(const QString& path)
{
    return refusingWhatMemoryCannotHold([&] { return readFile(path); });
}

std::optional<QImage> decode(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return refusingWhatMemoryCannotHold([&] { return decodeChecked(buffer); });
}

} // namespace ImageFileReader

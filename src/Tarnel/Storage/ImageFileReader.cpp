#include "ImageFileReader.h"

#include "HeifReader.h"
#include "Tarnel/Storage/ImageDataCheck.h"
#include "ImportLimits.h"
#include "LibraryLog.h"
#include "PdfReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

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

std::optional<QImage> readWith(QImageReader& reader, qint64 decoderBytes)
{
    raiseAllocationLimitOnce();
    reader.setAutoTransform(true);
    if (!jumpToWidestImage(reader))
        return std::nullopt;
    const QSize announced = reader.size();
    if (announced.isValid() &&
        (!ImportLimits::fits(announced) || !ImportLimits::fitsDecoder(announced, decoderBytes))) {
        qCInfo(lcLibrary) << "Refused an image of" << announced << "pixels: over the import limits";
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

// Decoded from memory, so that the data is looked at before a reader fills what is missing. The
// format, when given, is the file name's suffix, which Qt's readers take as a hint.
std::optional<QImage> decodeChecked(const QByteArray& data, const QByteArray& format = {})
{
    const ImageDataCheck::Findings findings = ImageDataCheck::examine(data);
    if (!findings.complete) {
        qCInfo(lcLibrary) << "Refused an image whose data ends early";
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return readWith(reader, findings.decoderBytes);
}

} // namespace

std::optional<QImage> read(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    if (type.inherits(QStringLiteral("application/pdf")))
        return PdfReader::readFirstPage(path);
    if (type.inherits(QStringLiteral("image/heif")))
        return HeifReader::read(path);
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return std::nullopt;
    return decodeChecked(data, file.suffix().toLower().toLatin1());
}

std::optional<QImage> decode(const QByteArray& data)
{
    return decodeChecked(data);
}

} // namespace ImageFileReader

#include "PngMimeData.h"

#include "Tarnel/Storage/ImageFileReader.h"

#include <QImage>

namespace {

// The format Qt's clipboards ask for when they want the image itself, to encode it as another
// image format or to hand it to a paste in this application.
const QString qtImageFormat = QStringLiteral("application/x-qt-image");

} // namespace

PngMimeData::PngMimeData(const QByteArray& pngBytes)
{
    setData(QStringLiteral("image/png"), pngBytes);
}

QStringList PngMimeData::formats() const
{
    QStringList formats = QMimeData::formats();
    formats.prepend(qtImageFormat);
    return formats;
}

QVariant PngMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != qtImageFormat)
        return QMimeData::retrieveData(mimeType, type);
    return ImageFileReader::decode(data(QStringLiteral("image/png"))).value_or(QImage());
}

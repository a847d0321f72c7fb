#pragma once

// Clipboard content of one picture kept only as its PNG bytes. A 5K capture is 56 MiB of pixels
// but a few MiB of PNG, and the clipboard keeps its content for as long as nothing else is copied:
// here the pixels exist only while a program asks for them. "image/png" is answered with the bytes
// themselves; every other image format Qt offers, and a paste into Quillory, decodes them first.

#include <QByteArray>
#include <QMimeData>

class PngMimeData : public QMimeData
{
    Q_OBJECT

public:
    explicit PngMimeData(const QByteArray& pngBytes);

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;
};

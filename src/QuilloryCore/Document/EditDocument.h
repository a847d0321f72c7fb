#pragma once

// The saved edits of one screenshot: its annotation layers in stacking order (first at the
// bottom) and its look, as one UTF-8 JSON object with "version", "layers" and "beautify", and the
// digest of the flattened picture it was saved with under "pictureDigest" (which readers that do
// not know it ignore). Where the file lies is the library store's business.
//
// Layer entries this version cannot read (a kind it does not know, a faulty value) are dropped by
// the reader but kept as raw text by decode(). A save carries them over from the load, or fetches
// them from the file it replaces, and encoded() splices them back, byte for byte, after the known
// layers, so they survive any number of saves.

#include "QuilloryCore/Document/BeautifyRecord.h"
#include "QuilloryCore/Document/LayerRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

struct EditDocument
{
    // Read and written back; nothing checks it.
    qint64 version = 1;
    std::vector<LayerRecord> layers;
    BeautifyRecord beautify;
    // The raw JSON text of layer entries this version cannot read; never a key of its own.
    std::vector<QByteArray> unknownLayers;
    // The digest of the picture rendered from this document, which the library tells apart from a
    // picture an interrupted save left older; documents written before it was kept have none.
    std::optional<QString> pictureDigest;

    EditDocument() = default;
    // Version 1 with the records of the annotations and the look; a picture background is stored by
    // backgroundImageFile, or as no background without one.
    EditDocument(const std::vector<AnyAnnotationLayer>& annotations, const BeautifyOptions& look,
                 const std::optional<QString>& backgroundImageFile = std::nullopt);

    // New layers, with new ids, on every call.
    std::vector<AnyAnnotationLayer> annotationLayers() const;
    // The look, with the picture background the caller loaded from the stored file name, if any.
    BeautifyOptions beautifyOptions(std::shared_ptr<const QImage> backgroundImage = nullptr) const;

    // The document's JSON, compact, with the unknown entries after the known layers. Throws
    // QuilloryError, producing nothing, when a number is not finite.
    QByteArray encoded() const;

    // Reads a document, dropping layer entries that cannot be read on their own; unknownLayers
    // stays empty. Throws QuilloryError when the text is not a JSON object, "layers" is missing or
    // not an array, or "version" or "beautify" cannot be read.
    static EditDocument fromJson(QByteArrayView bytes);
    // As fromJson, and keeps the text of every dropped layer entry in unknownLayers.
    static EditDocument decode(QByteArrayView bytes);
    // The unknown entries of the document file at the path; none when the file cannot be read or
    // does not hold a document.
    static std::vector<QByteArray> unknownLayersInFile(const QString& path);
    // The document's bytes naming another picture digest, all else byte for byte, for a picture
    // rewritten without a change of its content; nothing when the document does not name
    // `expected` as its digest in the form encoded() writes.
    static std::optional<QByteArray> withPictureDigest(const QByteArray& document, const QString& expected,
                                                       const QString& replacement);

    friend bool operator==(const EditDocument&, const EditDocument&) = default;

private:
    static EditDocument read(QByteArrayView bytes, bool keepUnknownLayers);
    static std::optional<EditDocument> readEntryByEntry(QByteArrayView bytes, bool keepUnknownLayers);
    static EditDocument readWhole(QByteArrayView bytes, bool keepUnknownLayers);
    static EditDocument fromObject(const QJsonObject& object);
};

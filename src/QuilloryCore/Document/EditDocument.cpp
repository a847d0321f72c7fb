#include "EditDocument.h"

#include "QuilloryCore/Document/DocumentJson.h"
#include "QuilloryCore/Document/JSONScan.h"
#include "QuilloryCore/QuilloryError.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

using namespace DocumentJson;

const QLatin1String versionKey("version");
const QLatin1String layersKey("layers");
const QLatin1String beautifyKey("beautify");

QJsonObject parseObject(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw QuilloryError(
            QStringLiteral("The edit document is not valid JSON: %1.").arg(error.errorString()));
    if (!document.isObject())
        throw QuilloryError(QStringLiteral("The edit document is not a JSON object."));
    return document.object();
}

std::optional<LayerRecord> readableLayer(const QJsonValue& value)
{
    try {
        return LayerRecord::fromJson(value);
    } catch (const QuilloryError&) {
        // A faulty entry drops only itself.
        return std::nullopt;
    }
}

bool readsAsLayer(QByteArrayView entry)
{
    try {
        LayerRecord::fromJson(parseObject(entry));
        return true;
    } catch (const QuilloryError&) {
        return false;
    }
}

// The encoder's output with the entries inserted before the closing bracket of its "layers" array.
QByteArray withEntriesSpliced(const QByteArray& out, const std::vector<QByteArray>& entries)
{
    const std::optional<JSONScan::ArrayRanges> layers = JSONScan::array(layersKey.latin1(), out);
    if (!layers)
        return out;
    QByteArray result = out.first(layers->closeIndex);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 || !layers->ranges.empty())
            result += ',';
        result += entries[i];
    }
    result += out.sliced(layers->closeIndex);
    return result;
}

} // namespace

EditDocument::EditDocument(const std::vector<AnyAnnotationLayer>& annotations, const BeautifyOptions& look,
                           const std::optional<QString>& backgroundImageFile)
    : beautify(look, backgroundImageFile)
{
    for (const AnyAnnotationLayer& annotation : annotations)
        layers.emplace_back(annotation);
}

std::vector<AnyAnnotationLayer> EditDocument::annotationLayers() const
{
    std::vector<AnyAnnotationLayer> made;
    for (const LayerRecord& layer : layers)
        made.push_back(layer.layer());
    return made;
}

BeautifyOptions EditDocument::beautifyOptions(std::shared_ptr<const QImage> backgroundImage) const
{
    return beautify.options(std::move(backgroundImage));
}

QByteArray EditDocument::encoded() const
{
    const QJsonObject object{
        {versionKey, version},
        {layersKey, fromList(layers, [](const LayerRecord& layer) { return layer.toJson(); })},
        {beautifyKey, beautify.toJson()}};
    const QByteArray out = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (unknownLayers.empty())
        return out;
    return withEntriesSpliced(out, unknownLayers);
}

EditDocument EditDocument::fromJson(QByteArrayView bytes)
{
    const QJsonObject object = parseObject(bytes);
    EditDocument document;
    document.version = optionalField(object, versionKey, toInteger).value_or(1);
    for (const QJsonValue& entry : toArray(required(object, layersKey))) {
        if (std::optional<LayerRecord> layer = readableLayer(entry))
            document.layers.push_back(std::move(*layer));
    }
    document.beautify = BeautifyRecord::fromJson(required(object, beautifyKey));
    return document;
}

EditDocument EditDocument::decode(QByteArrayView bytes)
{
    EditDocument document = fromJson(bytes);
    const std::optional<JSONScan::ArrayRanges> layers = JSONScan::array(layersKey.latin1(), bytes);
    if (!layers)
        return document;
    for (const JSONScan::ByteRange& range : layers->ranges) {
        const QByteArrayView entry = bytes.sliced(range.start, range.end - range.start);
        if (!readsAsLayer(entry))
            document.unknownLayers.push_back(entry.toByteArray());
    }
    return document;
}

std::vector<QByteArray> EditDocument::unknownLayersInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        return decode(file.readAll()).unknownLayers;
    } catch (const QuilloryError&) {
        // A document that cannot be read has no entries to keep.
        return {};
    }
}

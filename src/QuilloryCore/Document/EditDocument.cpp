#include "EditDocument.h"

#include <algorithm>

#include "QuilloryCore/Document/DocumentJson.h"
#include "QuilloryCore/Document/JSONScan.h"
#include "QuilloryCore/QuilloryError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

using namespace DocumentJson;

const QLatin1String versionKey("version");
const QLatin1String layersKey("layers");
const QLatin1String beautifyKey("beautify");
const QLatin1String pictureDigestKey("pictureDigest");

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

// An unknown kind, the usual reason to drop an entry, is told without the cost of an exception.
bool hasKnownKind(const QJsonValue& value)
{
    const QJsonValue kind = value.toObject().value(QLatin1String("kind"));
    return kind.isString() && fromRawValue<LayerRecord::Kind>(kind.toString()).has_value();
}

// A kind spelt with escapes is left to the parser to read.
bool mayHaveKnownKind(QByteArrayView entry)
{
    const std::optional<JSONScan::ByteRange> kind = JSONScan::member("kind", entry);
    if (!kind || entry[kind->start] != '"')
        return false;
    const QByteArrayView text = entry.sliced(kind->start + 1, kind->end - kind->start - 2);
    return text.contains('\\') ||
           std::any_of(RawEnumCases<LayerRecord::Kind>::cases.begin(), RawEnumCases<LayerRecord::Kind>::cases.end(),
                       [&](const auto& known) { return text == QByteArrayView(known.second); });
}

// The opening bracket of the array: only whitespace and commas lie between it and its first entry.
std::optional<qsizetype> openingBracket(QByteArrayView bytes, const JSONScan::ArrayRanges& layers)
{
    qsizetype i = (layers.ranges.empty() ? layers.closeIndex : layers.ranges.front().start) - 1;
    while (i >= 0 && (bytes[i] == ',' || JSONScan::skipSpace(bytes, i) != i))
        --i;
    if (i < 0 || bytes[i] != '[')
        return std::nullopt;
    return i;
}

bool isBlank(QByteArrayView bytes)
{
    return JSONScan::skipSpace(bytes, 0) == bytes.size();
}

// One comma between entries and only whitespace besides, as the scanner does not insist.
bool hasValidSeparators(QByteArrayView bytes, qsizetype open, const JSONScan::ArrayRanges& layers)
{
    qsizetype previousEnd = open + 1;
    for (std::size_t i = 0; i < layers.ranges.size(); ++i) {
        const qsizetype start = layers.ranges[i].start;
        const QByteArrayView between = bytes.sliced(previousEnd, start - previousEnd);
        const qsizetype comma = between.indexOf(',');
        const bool valid = i == 0 ? isBlank(between)
                                  : comma >= 0 && isBlank(between.first(comma)) && isBlank(between.sliced(comma + 1));
        if (!valid)
            return false;
        previousEnd = layers.ranges[i].end;
    }
    return isBlank(bytes.sliced(previousEnd, layers.closeIndex - previousEnd));
}

std::optional<LayerRecord> readableLayer(const QJsonValue& value)
{
    if (!hasKnownKind(value))
        return std::nullopt;
    try {
        return LayerRecord::fromJson(value);
    } catch (const QuilloryError&) {
        // A faulty entry drops only itself.
        return std::nullopt;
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
    QJsonObject object{
        {versionKey, version},
        {layersKey, fromList(layers, [](const LayerRecord& layer) { return layer.toJson(); })},
        {beautifyKey, beautify.toJson()}};
    if (pictureDigest)
        object.insert(pictureDigestKey, *pictureDigest);
    const QByteArray out = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (unknownLayers.empty())
        return out;
    return withEntriesSpliced(out, unknownLayers);
}

std::optional<QByteArray> EditDocument::withPictureDigest(const QByteArray& document, const QString& expected,
                                                          const QString& replacement)
{
    const QJsonValue digest = QJsonDocument::fromJson(document).object().value(pictureDigestKey);
    if (!digest.isString() || digest.toString() != expected)
        return std::nullopt;
    // The key and its value as a compact object holds them, without the braces.
    const auto entry = [](const QString& value) {
        const QJsonObject object{{pictureDigestKey, value}};
        return QJsonDocument(object).toJson(QJsonDocument::Compact).sliced(1).chopped(1);
    };
    const QByteArray old = entry(expected);
    const qsizetype at = document.indexOf(old);
    if (at < 0 || document.indexOf(old, at + 1) >= 0)
        return std::nullopt;
    return QByteArray(document).replace(at, old.size(), entry(replacement));
}

EditDocument EditDocument::fromJson(QByteArrayView bytes)
{
    return read(bytes, false);
}

EditDocument EditDocument::decode(QByteArrayView bytes)
{
    return read(bytes, true);
}

EditDocument EditDocument::read(QByteArrayView bytes, bool keepUnknownLayers)
{
    if (std::optional<EditDocument> document = readEntryByEntry(bytes, keepUnknownLayers))
        return std::move(*document);
    return readWhole(bytes, keepUnknownLayers);
}

// The parser would build an object for every layer entry, which for a document of millions of
// entries this version does not know takes far longer than anything else. So the document is parsed
// without its entries, each entry is checked as JSON text, and only those of a kind this version
// knows are parsed. Anything unusual is left to readWhole(), which also reports the errors.
std::optional<EditDocument> EditDocument::readEntryByEntry(QByteArrayView bytes, bool keepUnknownLayers)
{
    const std::optional<JSONScan::ArrayRanges> layers = JSONScan::array(layersKey.latin1(), bytes);
    const std::optional<qsizetype> open = layers ? openingBracket(bytes, *layers) : std::nullopt;
    if (!open || !bytes.isValidUtf8() || !hasValidSeparators(bytes, *open, *layers))
        return std::nullopt;
    QByteArray withoutEntries = bytes.first(*open + 1).toByteArray();
    withoutEntries.append(bytes.sliced(layers->closeIndex));
    EditDocument document = fromObject(parseObject(withoutEntries));
    if (keepUnknownLayers)
        document.unknownLayers.reserve(layers->ranges.size());
    for (const JSONScan::ByteRange& range : layers->ranges) {
        const QByteArrayView entry = bytes.sliced(range.start, range.end - range.start);
        if (!JSONScan::isValid(entry))
            return std::nullopt;
        std::optional<LayerRecord> layer = mayHaveKnownKind(entry) ? readableLayer(parseObject(entry)) : std::nullopt;
        if (layer)
            document.layers.push_back(std::move(*layer));
        else if (keepUnknownLayers)
            document.unknownLayers.push_back(entry.toByteArray());
    }
    return document;
}

// Any document: parsed whole, the texts of unknown entries taken from where the scanner finds them.
EditDocument EditDocument::readWhole(QByteArrayView bytes, bool keepUnknownLayers)
{
    const QJsonObject object = parseObject(bytes);
    EditDocument document = fromObject(object);
    const QJsonArray entries = toArray(required(object, layersKey));
    std::optional<JSONScan::ArrayRanges> texts =
        keepUnknownLayers ? JSONScan::array(layersKey.latin1(), bytes) : std::nullopt;
    // Only a document holding "layers" twice, which no version writes, has entries the scan does not
    // match; their texts are not kept.
    if (texts && qsizetype(texts->ranges.size()) != entries.size())
        texts.reset();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (std::optional<LayerRecord> layer = readableLayer(entries[i])) {
            document.layers.push_back(std::move(*layer));
        } else if (texts) {
            const JSONScan::ByteRange& range = texts->ranges[std::size_t(i)];
            document.unknownLayers.push_back(bytes.sliced(range.start, range.end - range.start).toByteArray());
        }
    }
    return document;
}

// The version and the look, and a check that "layers" is an array; not its entries.
EditDocument EditDocument::fromObject(const QJsonObject& object)
{
    EditDocument document;
    document.version = optionalField(object, versionKey, toInteger).value_or(1);
    toArray(required(object, layersKey));
    document.beautify = BeautifyRecord::fromJson(required(object, beautifyKey));
    // A digest that is not a string only means the picture cannot be checked.
    const QJsonValue digest = object.value(pictureDigestKey);
    if (digest.isString())
        document.pictureDigest = digest.toString();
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

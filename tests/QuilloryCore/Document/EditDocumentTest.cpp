/*
 * Covers the saved document: its version, its layers, its look and an optional picture digest.
 * There are two ways to read it: fromJson drops layer entries it cannot use, while decode also
 * keeps their raw bytes, which encoded later writes back behind the known layers. A fault within
 * one well-formed entry costs that entry alone, but broken JSON or a faulty look or version fails
 * the whole document. The helpers build documents as raw text or as records, so that spacing,
 * order and single bytes can be checked.
 */
#include "QuilloryCore/Document/EditDocument.h"

#include "QuilloryCore/Document/JSONScan.h"
#include "QuilloryCore/QuilloryError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A valid look for the tests to embed, so that a failure comes from the part under test.
const QByteArray plainLook =
    R"({"background":{"none":{}},"frame":"none","padding":0,"cornerRadius":0,"shadow":0,"aspect":"auto"})";

// The layers text is pasted in unchecked, which lets malformed JSON and unusual spacing reach the
// reader unchanged.
QByteArray documentWithLayers(const QByteArray& layers)
{
    return R"({"version":1,"layers":)" + layers + R"(,"beautify":)" + plainLook + "}";
}

// Sets just the kind and the width, so the record is written with these two keys and nothing else.
LayerRecord penRecord(double width)
{
    LayerRecord pen;
    pen.kind = LayerRecord::Kind::Pen;
    pen.width = width;
    return pen;
}

// The unknown entries are raw JSON texts that encoding copies as they stand. The version keeps its
// default.
EditDocument documentOf(std::vector<LayerRecord> layers, std::vector<QByteArray> unknown = {})
{
    EditDocument document;
    document.layers = std::move(layers);
    document.beautify = BeautifyRecord(BeautifyOptions());
    document.unknownLayers = std::move(unknown);
    return document;
}

// The text of the encoded "layers" array, brackets included.
QByteArray layersText(const QByteArray& encoded)
{
    // The 9 skips the characters of "layers": and lands on the opening bracket. The end is found
    // by the "version" key, so the helper depends on that key directly following the array.
    const qsizetype start = encoded.indexOf(R"("layers":[)") + 9;
    const qsizetype end = encoded.indexOf(R"(,"version")");
    return encoded.sliced(start, end - start);
}

// A well-formed entry of a kind the reader does not know, without spaces, so it has a fixed length
// of 27 bytes.
const QByteArray stickerEntry = R"({"kind":"sticker","size":3})";

} // namespace

TEST(EditDocument, ReadsVersionLayersAndLook)
{
    const EditDocument minimal = EditDocument::fromJson(R"({"layers":[],"beautify":)" + plainLook + "}");
    EXPECT_EQ(minimal.version, 1);
    EXPECT_TRUE(minimal.layers.empty());
    EXPECT_TRUE(minimal.beautifyOptions().isIdentity());

    struct Case
    {
        const char* version;
        qint64 expected;
    };
    // A null version counts as absent and gives 1, and 2.0 counts as a whole number. The largest
    // 64-bit value has to arrive exactly; passing through a double would round it up to 2^63.
    for (const Case& c : {Case{"7", 7}, Case{"null", 1}, Case{"-3", -3}, Case{"2.0", 2},
                          Case{"9223372036854775807", std::numeric_limits<qint64>::max()}}) {
        const QByteArray text =
            R"({"version":)" + QByteArray(c.version) + R"(,"layers":[],"beautify":)" + plainLook + "}";
        EXPECT_EQ(EditDocument::fromJson(text).version, c.expected) << c.version;
    }

    const EditDocument mixed =
        EditDocument::fromJson(documentWithLayers(R"([{"kind":"pen"},{"kind":"laser"},3])"));
    // An unknown kind and a bare number do not fail the document. This way of reading drops them
    // without a trace, so saving its result would lose them.
    ASSERT_EQ(mixed.layers.size(), 1u);
    EXPECT_EQ(mixed.layers[0].kind, LayerRecord::Kind::Pen);
    EXPECT_TRUE(mixed.unknownLayers.empty());
}

TEST(EditDocument, FailsWholeOnlyForFaultsOutsideTheLayerEntries)
{
    // Both ways of reading must refuse the same texts. The version 9223372036854775808 is one more
    // than 64 signed bits hold, and the second to last text has a look that lacks its required
    // keys.
    const QByteArray faulty[] = {
        "",
        "not json",
        "[]",
        R"({"layers":[]})",
        R"({"beautify":)" + plainLook + "}",
        R"({"layers":null,"beautify":)" + plainLook + "}",
        R"({"layers":{},"beautify":)" + plainLook + "}",
        R"({"version":1.5,"layers":[],"beautify":)" + plainLook + "}",
        R"({"version":"1","layers":[],"beautify":)" + plainLook + "}",
        R"({"version":9223372036854775808,"layers":[],"beautify":)" + plainLook + "}",
        R"({"layers":[],"beautify":{"background":{"none":{}}}})",
        R"({"layers":[],"beautify":)" + plainLook, // cut short
    };
    for (const QByteArray& text : faulty) {
        EXPECT_THROW(EditDocument::fromJson(text), QuilloryError) << text.constData();
        EXPECT_THROW(EditDocument::decode(text), QuilloryError) << text.constData();
    }
}

TEST(EditDocument, DecodeKeepsTheEntriesItCannotReadByteForByte)
{
    const QByteArray text =
        R"({"version":1,"layers":[{"kind":"pen"}, {"kind":"sticker","size":3} ],"beautify":)" + plainLook +
        "}";
    const EditDocument read = EditDocument::fromJson(text);
    ASSERT_EQ(read.layers.size(), 1u);
    EXPECT_TRUE(read.unknownLayers.empty());

    // Same text, read so that it can be saved again: the known layers agree and the entry dropped
    // above is now kept.
    const EditDocument decoded = EditDocument::decode(text);
    EXPECT_EQ(decoded.layers, read.layers);
    ASSERT_EQ(decoded.unknownLayers.size(), 1u);
    // The space after the entry belongs to the list, not to the entry, so exactly the text from
    // brace to brace remains.
    EXPECT_EQ(decoded.unknownLayers[0], stickerEntry);
    EXPECT_EQ(decoded.unknownLayers[0].size(), 27);

    // A known kind with an unusable width is kept as unknown too, not lost. Spaces around entries
    // go, those within "[1, 2]" stay, and the order of the list is preserved. The pen with spaces
    // inside its braces is still read as a layer.
    const EditDocument several = EditDocument::decode(
        documentWithLayers(R"([ 3 , {"kind":"pen","width":"wide"},{ "kind" : "pen" },[1, 2],"x" ,null])"));
    ASSERT_EQ(several.layers.size(), 1u);
    const std::vector<QByteArray> expected{"3", R"({"kind":"pen","width":"wide"})", "[1, 2]", R"("x")",
                                           "null"};
    EXPECT_EQ(several.unknownLayers, expected);

    // With a byte-order mark the scanner finds no array, so nothing is kept.
    EXPECT_TRUE(EditDocument::decode("\xEF\xBB\xBF" + documentWithLayers("[3]")).unknownLayers.empty());
}

TEST(EditDocument, LayerEntriesAreHeldToJsonAsStrictlyAsTheRestOfTheDocument)
{
    // Each of these the parser refuses in a whole document too.
    const QByteArray faulty[] = {
        R"([{"kind":"zz"} {"kind":"zz"}])",
        R"([,{"kind":"zz"}])",
        R"([{"kind":"zz"},])",
        R"([{"kind":"zz"},,{"kind":"pen"}])",
        R"([{"kind":"zz",}])",
        R"([{"kind":"zz","n":01}])",
        R"([{"kind":"zz","s":"\u12g4"}])",
        "[{\"kind\":\"zz\",\"s\":\"\xC3\"}]",
        R"([{"kind":"zz","t":tru}])",
        R"([{"kind":"zz" "t":true}])",
        R"([{"kind":"zz"]])",
    };
    // Unknown entries are copied back into the file as raw text, so a malformed one accepted here
    // would make the next saved document unreadable.
    for (const QByteArray& layers : faulty) {
        EXPECT_THROW(EditDocument::fromJson(documentWithLayers(layers)), QuilloryError) << layers.constData();
        EXPECT_THROW(EditDocument::decode(documentWithLayers(layers)), QuilloryError) << layers.constData();
    }
}

TEST(EditDocument, EntriesReadOneByOneAsTheParserReadsThem)
{
    const EditDocument escaped = EditDocument::decode(documentWithLayers(R"([{"kind":"p\u0065n","width":2}])"));
    EXPECT_EQ(escaped.layers, std::vector<LayerRecord>{penRecord(2)});
    EXPECT_TRUE(escaped.unknownLayers.empty());

    const QByteArray unknown = R"({"kind":"zz","n":-0.5E+3,"a":[[],{},"\"\\\/\b\f\n\r\t\u00e9é"],"z":0})";
    // Line breaks, tabs and a carriage return stand around the keys, colons and entries, so
    // finding the array and splitting it cannot rely on compact text.
    const QByteArray spaced = "{\n \"version\" : 1 ,\n \"layers\" : [\n  " + unknown +
                              " ,\r\n\t{ \"kind\" : \"pen\", \"width\" : 2 }\n ] ,\n \"beautify\" : " + plainLook +
                              "\n}";
    const EditDocument decoded = EditDocument::decode(spaced);
    EXPECT_EQ(decoded.layers, std::vector<LayerRecord>{penRecord(2)});
    EXPECT_EQ(decoded.unknownLayers, std::vector<QByteArray>{unknown});
}

TEST(EditDocument, EncodedSplicesUnknownEntriesAfterTheKnownLayers)
{
    const QByteArray spaced = R"({ "kind" : "sticker",  "size" : [1, 2] })";
    const QByteArray twoKnown = documentOf({penRecord(1), penRecord(2)}, {stickerEntry, spaced}).encoded();
    // The known layers come first, then the raw entries joined by commas, with the double space in
    // the second one untouched.
    EXPECT_EQ(layersText(twoKnown),
              R"([{"kind":"pen","width":1},{"kind":"pen","width":2},)" + stickerEntry + "," + spaced + "]");

    // With no known layer there is no comma before the first raw entry.
    const QByteArray noneKnown = documentOf({}, {stickerEntry}).encoded();
    EXPECT_EQ(layersText(noneKnown), "[" + stickerEntry + "]");

    // Loading and saving again keeps the entries as they were.
    const EditDocument reloaded = EditDocument::decode(twoKnown);
    EXPECT_EQ(reloaded, documentOf({penRecord(1), penRecord(2)}, {stickerEntry, spaced}));
    // Saving what was loaded gives identical bytes, so repeated saving does not change the
    // document.
    EXPECT_EQ(reloaded.encoded(), twoKnown);
}

TEST(EditDocument, RecordsSurviveTheRoundTripToTheBit)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double and needs 17 digits to be told from 0.3. The
    // values below add the smallest positive double, the largest one and a number near 1e300, so
    // any shortening of digits or loss of range shows.
    LayerRecord pen = penRecord(0.1 + 0.2);
    pen.color = ColorRecord{1 / 3.0, 5e-324, 1e300, -1.5};
    pen.points = std::vector<QPointF>{{std::numeric_limits<double>::max(), -0.125}, {2e-17, 4}};
    // The length is given because the data starts with a zero byte; without it, the array would
    // end up empty.
    pen.data = QByteArray("\x00\x01\xfe\xff", 4);
    pen.text = QString::fromUtf8("naïve \"quoted\" \\ \n ✓");
    EditDocument document = documentOf({pen, penRecord(4)});
    document.version = 42;
    BeautifyOptions look;
    look.padding = 0.07;
    look.crop = QRectF(0.1234, 0.5, 0.3333, 0.25);
    look.rotationQuarterTurns = 2;
    look.background = BeautifyBackground::solid(RGB(0xFF8000));
    document.beautify = BeautifyRecord(look);

    const EditDocument read = EditDocument::fromJson(document.encoded());
    EXPECT_EQ(read, document);
    EXPECT_EQ(read.beautifyOptions(), look);
}

// The picture's digest travels with the document and is written only when known; a document
// written before it was kept, or holding something else under the key, reads without one.
TEST(EditDocument, PictureDigestIsKeptWhenPresentAndOptionalWhenRead)
{
    EditDocument document = documentOf({penRecord(1)}, {stickerEntry});
    EXPECT_FALSE(document.encoded().contains("pictureDigest"));
    document.pictureDigest = QStringLiteral("9f86d081884c7d65");
    const QByteArray encoded = document.encoded();
    EXPECT_EQ(EditDocument::decode(encoded), document);
    // The digest is read by both ways of reading, not just by the one that keeps unknown entries.
    EXPECT_EQ(EditDocument::fromJson(encoded).pictureDigest, document.pictureDigest);

    // Each value is pasted in behind the look, and the empty one leaves the key out. A digest of
    // the wrong type is treated as absent, unlike a version of the wrong type, which fails the
    // document.
    for (const char* value : {"", R"(,"pictureDigest":null)", R"(,"pictureDigest":7)", R"(,"pictureDigest":["a"])"}) {
        const QByteArray text = R"({"version":1,"layers":[],"beautify":)" + plainLook + value + "}";
        EXPECT_EQ(EditDocument::decode(text).pictureDigest, std::nullopt) << value;
    }
}

TEST(EditDocument, WritingRefusesNumbersThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // JSON has no notation for NaN or infinity. One bad number among valid layers must stop the
    // writing instead of yielding a damaged file.
    EXPECT_THROW(documentOf({penRecord(4), penRecord(nan)}).encoded(), QuilloryError);
    // The second call carries an unknown entry, so the refusal also holds when raw text has to be
    // spliced in.
    EXPECT_THROW(documentOf({penRecord(std::numeric_limits<double>::infinity())}, {stickerEntry}).encoded(),
                 QuilloryError);
    EditDocument badLook = documentOf({});
    // The value is set on the record itself, which shows that the check takes place on writing and
    // not just when a record is built from a look.
    badLook.beautify.shadow = -std::numeric_limits<double>::infinity();
    EXPECT_THROW(badLook.encoded(), QuilloryError);
}

TEST(EditDocument, UnknownLayersInFileAreEmptyUnlessTheFileIsADocument)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Writes a file into the temporary folder and returns its full path. The QFile closes when the
    // lambda ends, so the bytes are on disk before the path is read.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Missing files, empty files and even a folder's path give an empty list instead of an
    // exception. The file without a look has a readable entry in its layers but is no valid
    // document, so that entry is not returned.
    EXPECT_TRUE(EditDocument::unknownLayersInFile(folder.filePath("missing.json")).empty());
    EXPECT_TRUE(EditDocument::unknownLayersInFile(write("empty.json", "")).empty());
    EXPECT_TRUE(EditDocument::unknownLayersInFile(write("no-look.json", R"({"layers":[3]})")).empty());
    EXPECT_TRUE(EditDocument::unknownLayersInFile(folder.path()).empty());
    const std::vector<QByteArray> kept{stickerEntry};
    EXPECT_EQ(
        EditDocument::unknownLayersInFile(write("doc.json", documentWithLayers("[" + stickerEntry + "]"))),
        kept);
}

TEST(EditDocument, EveryPrefixOfADocumentReadsOrFailsCleanly)
{
    // The string in the second entry holds an escaped quote followed by closing brackets. A scan
    // that does not follow strings and escapes would end the entry or the list there.
    const QByteArray text =
        R"({"version":1,"layers":[{"kind":"pen","points":[[1,2]]}, {"kind":"x","s":"a\"]}"},)"
        R"( [[]], -1.5e3 ],"beautify":)" +
        plainLook + "}";
    // Confirms that the full text is valid, with the object of kind "x", the nested list and the
    // number as unknown entries. Otherwise the failures below would prove nothing.
    ASSERT_EQ(EditDocument::decode(text).unknownLayers.size(), 3u);
    // The loop stops one byte short of the full text, so at least the last brace is missing and
    // each prefix has to be refused.
    for (qsizetype length = 0; length < text.size(); ++length) {
        const QByteArray prefix = text.first(length);
        EXPECT_THROW(EditDocument::decode(prefix), QuilloryError) << length;
        // The scanner looks at the array alone, so it may succeed on a prefix cut after the list.
        // The closing index it reports must then lie inside the prefix, or using it would read
        // past the end.
        if (const auto layers = JSONScan::array("layers", prefix)) {
            EXPECT_LT(layers->closeIndex, length);
        }
    }
}

TEST(EditDocument, EveryLayerKindAndTheLookSurviveSaveAndLoad)
{
    const RGBA color{0.2, 0.4, 0.6, 0.8};
    // One layer of each kind with distinct values, so that a field that is lost or swapped shows
    // up in the comparison of records.
    const std::vector<AnyAnnotationLayer> layers{
        PenLayer(color, 3.5, {{1, 2}, {3, 4}}),
        ArrowLayer(color, 6, {0, 0}, {100, 50.25}),
        RectangleLayer(color, 2, {10, 20, 30, 40}, false),
        TextLayer("Label ✓", color, 28, {50, 60}, 0.5),
        BlurLayer({{5, 5}, {6, 6}}, 30),
        HighlightLayer(color, {{0, 1}}, 22, 0.35),
        RedactLayer({1, 2, 3, 4}, -0.75),
        TextMarkLayer(TextMarkStyle::Underline, color, {{0, 0, 40, 10}, {0, 12, 30, 10}}),
        RegionLayer(RegionEffect::Blend, {{1, 1, 2, 2}}, {{3, 3}}, 16),
        DrawingLayer(QByteArray("\x01\x02\x03", 3), {0, 0, 64, 32}),
    };
    BeautifyOptions look;
    look.background = BeautifyBackground::image(std::make_shared<const QImage>(4, 4, QImage::Format_RGB32));
    look.frame = FrameStyle::IphoneSilver;
    look.padding = 0.12;
    look.aspect = AspectRatio::FourFive;
    look.effect = OverlayEffect::Streamers;
    look.crop = QRectF(0.1, 0.1, 0.5, 0.5);
    look.rotationQuarterTurns = 1;

    // Only the file name goes into the document, not the picture's pixels, so the picture has to
    // be supplied again below.
    const QByteArray saved = EditDocument(layers, look, "id-background.png").encoded();
    const EditDocument loaded = EditDocument::decode(saved);
    EXPECT_EQ(loaded.version, 1);
    EXPECT_TRUE(loaded.unknownLayers.empty());

    const std::vector<AnyAnnotationLayer> read = loaded.annotationLayers();
    ASSERT_EQ(read.size(), layers.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].variant().index(), layers[i].variant().index());
        // Layers get new ids on loading, so they are compared as records, which leave the id out.
        EXPECT_EQ(LayerRecord(read[i]), LayerRecord(layers[i]));
        EXPECT_NE(read[i].id(), layers[i].id());
    }
    // Each call builds the layers afresh, so two calls on the same document do not share ids
    // either. Callers that need stable ids must hold on to one result.
    EXPECT_NE(loaded.annotationLayers()[0].id(), read[0].id());

    EXPECT_EQ(loaded.beautify.background, BeautifyRecord::Background::image("id-background.png"));
    // Passing the same shared picture makes the whole look equal again. Without it just the
    // background falls back to none, and the other settings stay.
    EXPECT_EQ(loaded.beautifyOptions(look.background.picture()), look);
    BeautifyOptions withoutPicture = look;
    withoutPicture.background = BeautifyBackground::none();
    EXPECT_EQ(loaded.beautifyOptions(), withoutPicture);
}

TEST(EditDocument, WithPictureDigestChangesOnlyTheDigestItNames)
{
    const QString before(64, QLatin1Char('a'));
    const QString after(64, QLatin1Char('b'));
    EditDocument document = documentOf({penRecord(1)}, {stickerEntry});
    document.pictureDigest = before;
    const QByteArray bytes = document.encoded();

    const std::optional<QByteArray> rewritten = EditDocument::withPictureDigest(bytes, before, after);

    ASSERT_TRUE(rewritten);
    QByteArray expected = bytes;
    // The expected text is made by swapping the digest in the original bytes, so any other change,
    // even in spacing or key order, would fail the comparison.
    expected.replace(before.toLatin1(), after.toLatin1());
    EXPECT_EQ(*rewritten, expected);
    EXPECT_EQ(EditDocument::decode(*rewritten).pictureDigest, after);
    EXPECT_EQ(EditDocument::decode(*rewritten).unknownLayers, std::vector<QByteArray>{stickerEntry});

    // A document that names another picture, or none, is not rewritten.
    EXPECT_FALSE(EditDocument::withPictureDigest(bytes, after, before));
    EXPECT_FALSE(EditDocument::withPictureDigest(documentOf({penRecord(1)}).encoded(), before, after));
    // An empty name must not match a document that has no digest, or a digest would be added where
    // none was.
    EXPECT_FALSE(EditDocument::withPictureDigest(documentOf({penRecord(1)}).encoded(), QString(), after));
    // Text that is no JSON gives an empty result here, where decode would throw.
    EXPECT_FALSE(EditDocument::withPictureDigest("not JSON", before, after));
}

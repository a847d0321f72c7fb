/*
 * Checks the way from JSON to LayerRecord to annotation layer, and back. fromJson reads an entry
 * and throws QuilloryError on a fault, and layer() then turns the record into a layer, putting the
 * kind's defaults where a field is absent. In the other direction a record is built from a layer
 * and toJson writes the fields it holds. The tests keep an absent field apart from one that is
 * present but empty, because only the absent one is left out of the JSON. Objects are compared as
 * parsed values, so the order of keys in the literals does not matter.
 */
#include "QuilloryCore/Document/LayerRecord.h"

#include "QuilloryCore/QuilloryError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {

// QJsonDocument is made for a root that is an array or object, so the text is wrapped in brackets
// and taken out again; that lets bare values such as 3 and null be tested too. Text that does not
// parse comes out as an undefined value, so the literals must be well formed.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]")[0];
}

// Sets the kind alone, so that a test adds just the fields it expects to be present.
LayerRecord record(LayerRecord::Kind kind)
{
    LayerRecord r;
    r.kind = kind;
    return r;
}

} // namespace

TEST(LayerRecord, ReadsAnEntryWithTheFieldsItHolds)
{
    LayerRecord pen = record(LayerRecord::Kind::Pen);
    pen.color = ColorRecord{1, 0, 0, 1};
    pen.width = 4;
    pen.points = std::vector<QPointF>{{10, 20}, {30, 40}};

    LayerRecord rectangle = record(LayerRecord::Kind::Rectangle);
    rectangle.rect = QRectF(10, 20, 100, 50);
    // An empty list is a present field and differs from a record without points.
    rectangle.points = std::vector<QPointF>{};

    LayerRecord text = record(LayerRecord::Kind::Text);
    // The empty string counts as present too.
    text.text = "";
    text.rotation = 1;
    text.fontSize = 32.5;

    LayerRecord drawing = record(LayerRecord::Kind::Drawing);
    // The JSON holds the bytes in base64: "QUJD" decodes to "ABC".
    drawing.data = QByteArray("ABC");
    // The negative width must survive as written; a normalised rectangle would start at x = -4
    // with width 3.
    drawing.rect = QRectF(-1, -2, -3, 4.5);

    LayerRecord region = record(LayerRecord::Kind::Region);
    // The record keeps the effect as plain text, capital included. Matching it to a known effect
    // is left to layer(). The style is read here as well, though a region does not write one.
    region.effect = "Pixelate";
    region.style = "underline";
    region.rects = std::vector<QRectF>{{0, 0, 1, 1}, {2, 3, 4, 5}};

    struct Case
    {
        const char* json;
        LayerRecord expected;
    };
    // A null field reads as absent, as color and width show in the textMark row. Keys the record
    // has no field for, such as filled and z, are passed over without an error.
    const Case cases[] = {
        {R"({"kind":"pen"})", record(LayerRecord::Kind::Pen)},
        {R"({"kind":"pen","color":{"r":1,"g":0,"b":0,"a":1},"width":4,"points":[[10,20],[30,40]]})", pen},
        {R"({"kind":"textMark","color":null,"width":null})", record(LayerRecord::Kind::TextMark)},
        {R"({"kind":"rectangle","rect":[[10,20],[100,50]],"points":[],"filled":true,"z":1})", rectangle},
        {R"({"kind":"text","text":"","rotation":1,"fontSize":32.5})", text},
        {R"({"kind":"drawing","data":"QUJD","rect":[[-1,-2],[-3,4.5]]})", drawing},
        {R"({"kind":"region","effect":"Pixelate","style":"underline","rects":[[[0,0],[1,1]],[[2,3],[4,5]]]})",
         region},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(LayerRecord::fromJson(json(c.json)), c.expected);
    }
}

TEST(LayerRecord, RejectsAnEntryWithAFaultAnywhere)
{
    // Kinds are matched with exact case. Null is a fault inside a colour or a point, although it
    // is accepted in place of a whole field. Base64 is read strictly: "QUJ" lacks its fourth
    // character, "QUJD=" has padding too many, "QU=D" continues after padding, and a space or a
    // non-ASCII letter is refused.
    const char* faulty[] = {
        "3",
        "null",
        R"(["pen"])",
        R"({})",
        R"({"kind":null})",
        R"({"kind":"sticker"})",
        R"({"kind":"Pen"})",
        R"({"kind":"pen","color":{"r":1,"g":0,"b":0}})",
        R"({"kind":"pen","color":{"r":1,"g":0,"b":0,"a":null}})",
        R"({"kind":"pen","color":"red"})",
        R"({"kind":"pen","width":"4"})",
        R"({"kind":"pen","width":true})",
        R"({"kind":"pen","points":[[1]]})",
        R"({"kind":"pen","points":[[1,2,3]]})",
        R"({"kind":"pen","points":[[1,null]]})",
        R"({"kind":"pen","points":[1,2]})",
        R"({"kind":"rectangle","rect":[[1,2],[3]]})",
        R"({"kind":"rectangle","rect":[1,2,3,4]})",
        R"({"kind":"text","text":5})",
        R"({"kind":"textMark","style":1})",
        R"({"kind":"drawing","data":"QUJ"})",
        R"({"kind":"drawing","data":"QUJD="})",
        R"({"kind":"drawing","data":"QU=D"})",
        R"({"kind":"drawing","data":"QU JD"})",
        R"({"kind":"drawing","data":"QUJ\u00e9"})",
        R"({"kind":"drawing","data":[65]})",
    };
    for (const char* entry : faulty)
        EXPECT_THROW(LayerRecord::fromJson(json(entry)), QuilloryError) << entry;
}

TEST(LayerRecord, WritesKindAndEveryPresentField)
{
    LayerRecord drawing = record(LayerRecord::Kind::Drawing);
    // The length is given because the first byte is zero and a plain C string would end there. The
    // bytes 00 ff 10 encode to "AP8Q".
    drawing.data = QByteArray("\x00\xff\x10", 3);
    drawing.rect = QRectF(10, 20, 100, 50);
    const QJsonObject expected =
        QJsonDocument::fromJson(R"({"kind":"drawing","data":"AP8Q","rect":[[10,20],[100,50]]})").object();
    // Whole objects are compared, so an extra key for an absent field would fail as well.
    EXPECT_EQ(drawing.toJson(), expected);

    LayerRecord pen = record(LayerRecord::Kind::Pen);
    pen.points = std::vector<QPointF>{};
    // Writing goes by what is present, not by the kind: a pen has no use for text, yet the field
    // is written.
    pen.text = "";
    EXPECT_EQ(pen.toJson(), QJsonDocument::fromJson(R"({"kind":"pen","points":[],"text":""})").object());
}

TEST(LayerRecord, RefusesToWriteNumbersThatAreNotFinite)
{
    // JSON has no notation for NaN or infinity, so toJson must throw instead of storing something
    // that cannot be read back.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    LayerRecord withWidth = record(LayerRecord::Kind::Pen);
    withWidth.width = nan;
    LayerRecord withColor = record(LayerRecord::Kind::Pen);
    withColor.color = ColorRecord{0, 0, 0, infinity};
    LayerRecord withPoint = record(LayerRecord::Kind::Pen);
    // The first point is finite, so the check has to go through the whole list.
    withPoint.points = std::vector<QPointF>{{0, 0}, {-infinity, 1}};
    LayerRecord withRect = record(LayerRecord::Kind::Redact);
    withRect.rect = QRectF(0, 0, nan, 1);
    for (const LayerRecord& r : {withWidth, withColor, withPoint, withRect})
        EXPECT_THROW(r.toJson(), QuilloryError);
}

TEST(LayerRecord, StoresTheFieldsEachKindUses)
{
    const RGBA blue{0, 0, 1, 0.5};
    struct Case
    {
        AnyAnnotationLayer layer;
        const char* json;
    };
    // Each layer's geometry is mapped onto the shared fields: an arrow's two ends and a text's
    // position become points, and a rectangle becomes a pair of origin and size. The filled flag
    // of the rectangle is not written, although it is true here. The region is built from its
    // effect alone and shows the default width of 24.
    const Case cases[] = {
        {PenLayer(blue, 3, {}),
         R"({"kind":"pen","color":{"r":0,"g":0,"b":1,"a":0.5},"width":3,"points":[]})"},
        {ArrowLayer(blue, 2, {1, 2}, {3, 4}),
         R"({"kind":"arrow","color":{"r":0,"g":0,"b":1,"a":0.5},"width":2,"points":[[1,2],[3,4]]})"},
        {RectangleLayer(blue, 5, {10, 20, 100, 50}, true),
         R"({"kind":"rectangle","color":{"r":0,"g":0,"b":1,"a":0.5},"width":5,"rect":[[10,20],[100,50]]})"},
        {TextLayer("", blue, 12.5, {7, 8}, -0.25),
         R"({"kind":"text","color":{"r":0,"g":0,"b":1,"a":0.5},"points":[[7,8]],"text":"","fontSize":12.5,
             "rotation":-0.25})"},
        {BlurLayer({{1, 1}}, 30), R"({"kind":"blur","width":30,"points":[[1,1]]})"},
        {HighlightLayer(blue, {{0, 0}}, 18, 0.3),
         R"({"kind":"highlight","color":{"r":0,"g":0,"b":1,"a":0.5},"width":18,"points":[[0,0]],"opacity":0.3})"},
        {RedactLayer({1, 2, 3, 4}, 1.5), R"({"kind":"redact","rect":[[1,2],[3,4]],"rotation":1.5})"},
        {TextMarkLayer(TextMarkStyle::Strike, blue, {}),
         R"({"kind":"textMark","color":{"r":0,"g":0,"b":1,"a":0.5},"style":"strike","rects":[]})"},
        {RegionLayer(RegionEffect::Pixelate),
         R"({"kind":"region","width":24,"points":[],"effect":"pixelate","rects":[]})"},
        {DrawingLayer(QByteArray("ink"), {0, 0, 9, 9}),
         R"({"kind":"drawing","rect":[[0,0],[9,9]],"data":"aW5r"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(LayerRecord(c.layer).toJson(), QJsonDocument::fromJson(c.json).object());
    }
}

TEST(LayerRecord, ReadsAbsentFieldsAsTheKindsDefaults)
{
    const RGBA red{1, 0, 0, 1};
    const RGBA yellow{1, 1, 0, 1};
    const RGBA green{0, 1, 0, 1};
    struct Case
    {
        const char* json;
        AnyAnnotationLayer expected;
    };
    // Points are fitted to what the kind needs: an arrow takes the first and the last, so three
    // points lose the middle one and a single point serves as both ends, and a text takes the
    // first. Fields the kind does not use, such as a pen's rect, are ignored. An unknown style or
    // effect is no error but falls back to highlight or blur, and "Underline" with a capital
    // counts as unknown.
    const Case cases[] = {
        {R"({"kind":"pen"})", PenLayer(red, 4, {})},
        {R"({"kind":"pen","color":{"r":0,"g":1,"b":0,"a":1},"rect":[[1,1],[1,1]]})", PenLayer(green, 4, {})},
        {R"({"kind":"arrow"})", ArrowLayer(red, 4, {0, 0}, {0, 0})},
        {R"({"kind":"arrow","points":[[5,6]]})", ArrowLayer(red, 4, {5, 6}, {5, 6})},
        {R"({"kind":"arrow","points":[[1,2],[9,9],[3,4]]})", ArrowLayer(red, 4, {1, 2}, {3, 4})},
        {R"({"kind":"rectangle"})", RectangleLayer(red, 4, {0, 0, 0, 0}, false)},
        {R"({"kind":"text"})", TextLayer("", red, 32, {0, 0}, 0)},
        {R"({"kind":"text","points":[[3,4],[5,6]],"text":"Hi"})", TextLayer("Hi", red, 32, {3, 4}, 0)},
        {R"({"kind":"blur"})", BlurLayer({}, 24)},
        {R"({"kind":"highlight"})", HighlightLayer(red, {}, 20, 0.4)},
        {R"({"kind":"redact"})", RedactLayer({0, 0, 0, 0}, 0)},
        {R"({"kind":"textMark"})", TextMarkLayer(TextMarkStyle::Highlight, yellow, {})},
        {R"({"kind":"textMark","style":"Underline"})", TextMarkLayer(TextMarkStyle::Highlight, yellow, {})},
        {R"({"kind":"textMark","style":"underline"})", TextMarkLayer(TextMarkStyle::Underline, yellow, {})},
        {R"({"kind":"region"})", RegionLayer(RegionEffect::Blur, {}, {}, 24)},
        {R"({"kind":"region","effect":"sparkle"})", RegionLayer(RegionEffect::Blur, {}, {}, 24)},
        {R"({"kind":"region","effect":"redact","width":8})", RegionLayer(RegionEffect::Redact, {}, {}, 8)},
        {R"({"kind":"drawing"})", DrawingLayer(QByteArray(), {0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const AnyAnnotationLayer read = LayerRecord::fromJson(json(c.json)).layer();
        // The index tells which layer type the variant holds, so a failure here points at the kind
        // rather than at a field.
        EXPECT_EQ(read.variant().index(), c.expected.variant().index());
        // Records compare every stored field; ids are new on every read.
        EXPECT_EQ(LayerRecord(read), LayerRecord(c.expected));
        // Equal content must not bring equal ids.
        EXPECT_NE(read.id(), c.expected.id());
    }
    // The filled flag is not part of the record, so the record comparison above cannot see it.
    EXPECT_FALSE(LayerRecord::fromJson(json(R"({"kind":"rectangle"})")).layer().rectangle()->filled);
}
